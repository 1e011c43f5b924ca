#!/usr/bin/python3
"""Usage: orca_speech.py LOG STEPS

Reads what Orca spoke from its debug log and checks each step of a walk
against it. STEPS holds one line per step, tab-separated: the step's name,
the time the walk pressed Enter for it (seconds since the epoch, "-" for the
start of the player) and the text Orca must speak for it. A step passes when
that text is spoken exactly once between its Enter and the next step's.
Prints a line per step with the time from Orca's record of the Enter key to
its speech, and the totals; exits 1 when a step fails.
"""
import datetime
import re
import sys

SPEECH = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)'\s*\[?\{", re.M | re.S)
KEY_EVENT = re.compile(r"^KEYBOARD_EVENT:\s+type=(\S+)\n((?:[ \t]+\S.*\n)+)", re.M)


def ReturnPresses(log):
    """The times Orca received the Enter key, in seconds since the epoch."""
    times = []
    for kind, fields in KEY_EVENT.findall(log):
        values = dict(re.findall(r"^\s+(\w+)=(.*)$", fields, re.M))
        if kind == "ATSPI_KEY_PRESSED_EVENT" and values.get("keyval_name") == "(Return)":
            times.append(float(values["time"]))
    return times


def Seconds(clock, day):
    parsed = datetime.datetime.strptime(clock, "%H:%M:%S.%f").time()
    return datetime.datetime.combine(day, parsed).timestamp()


def main():
    log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    steps = [line.rstrip("\n").split("\t") for line in open(sys.argv[2], encoding="utf-8")]
    day = datetime.date.today()
    spoken = [(Seconds(clock, day), " ".join(text.split())) for clock, text in SPEECH.findall(log)]
    returns = ReturnPresses(log)

    failures, delays = 0, []
    for index, (name, entered, expected) in enumerate(steps):
        begin = float(entered) if entered != "-" else 0.0
        following = [s for _, s, _ in steps[index + 1:] if s != "-"]
        end = float(following[0]) if following else float("inf")
        # Orca's own record of the Enter key, the first after the walk sent it.
        key = next((t for t in returns if t >= begin - 0.05), None) if entered != "-" else None
        start = key if key is not None else begin
        hits = [t for t, text in spoken if start <= t < end and expected in text]
        delay = f"{(hits[0] - key) * 1000:.0f} ms" if hits and key is not None else "-"
        if key is not None and hits:
            delays.append((hits[0] - key) * 1000)
        verdict = "ok" if len(hits) == 1 else f"FAILED (spoken {len(hits)} times)"
        failures += len(hits) != 1
        print(f"  {verdict}: {name}: Enter to speech {delay}")
    print(f"orca: {len(steps) - failures} of {len(steps)} steps spoken once", end="")
    if delays:
        delays.sort()
        print(f"; Enter to speech median {delays[len(delays) // 2]:.0f} ms, "
              f"longest {delays[-1]:.0f} ms")
    else:
        print()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
