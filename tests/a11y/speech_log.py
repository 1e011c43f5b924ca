#!/usr/bin/python3
"""Usage: speech_log.py LOG

Checks what speech-dispatcher's log (LogLevel 5) says of the player's
speech: each text it must have been given, the voice its output module was
told to use for it, and how it ended. Prints a line per check; exits 1 when
one fails.
"""
import re
import sys

# What speech-dispatcher writes down, in order: a line of text or a command
# from its client, a command to its output module, the settings it gives the
# module before each text, and the module's news while it speaks.
ENTRY = re.compile(
    r"\d+:DATA:\|(?P<data>.*)"
    r"|Command sent to output module: \|(?P<module>SPEAK|STOP)"
    r"|Event from output module while speaking: \|70\d (?P<news>BEGIN|END|STOP)"
    r"|^(?P<setting>language|synthesis_voice)=(?P<value>.*)$",
    re.M)


def Entries(log):
    for match in ENTRY.finditer(log):
        if match["data"] is not None:
            yield "data", match["data"]
        elif match["module"]:
            yield "module", match["module"]
        elif match["news"]:
            yield "news", match["news"]
        else:
            yield match["setting"], match["value"]


def Spoken(entries, start):
    """What became of the text given at start: the module's settings for it,
    whether it began, how it ended, and whether the player asked to stop
    while it spoke."""
    settings, began, ending, stopAsked = {}, False, None, False
    for kind, value in entries[start + 1:]:
        if kind == "data" and value.startswith(("CANCEL", "STOP")) and began:
            stopAsked = True
        elif kind in ("language", "synthesis_voice") and not began:
            settings[kind] = value
        elif kind == "news" and value == "BEGIN":
            began = True
        elif kind == "news" and began:
            ending = value
            break
    return settings, began, ending, stopAsked


def main():
    log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    entries = list(Entries(log))
    failures = 0

    def Check(ok, what):
        nonlocal failures
        failures += not ok
        print(f"  {'ok' if ok else 'FAILED'}: {what}")

    # text's first words, the language its voice must speak, how it must end
    for first, language, stopped in [("Alpha sentence 1 ", "en", True),
                                     ("Путь на север", "ru", False),
                                     ("Charlie: back", "en", False)]:
        given = [k for k, (kind, value) in enumerate(entries)
                 if kind == "data" and value.startswith(first)]
        Check(len(given) == 1, f"{first!r} given to speech-dispatcher {len(given)} times")
        if not given:
            continue
        settings, began, ending, stopAsked = Spoken(entries, given[0])
        voice = f"language {settings.get('language')}, voice {settings.get('synthesis_voice')}"
        Check(began, f"{first!r} began to be spoken")
        Check(settings.get("language", "").startswith(language) and
              ("Russian" in settings.get("synthesis_voice", "")) == (language == "ru"),
              f"{first!r} spoken in {language}: {voice}")
        if stopped:
            Check(stopAsked and ending == "STOP", f"{first!r} cut short by a key: {ending}")
    print(f"speech: {'all checks passed' if not failures else f'{failures} checks failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
