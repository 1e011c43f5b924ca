#!/usr/bin/python3
"""Usage: atspi_names.py

Finds the running player on the accessibility bus and checks the names,
roles and states its controls show to a screen reader, then what it sends a
screen reader after a command (typed with xdotool). Prints one line per
check; exits 1 when one fails, 2 when the player does not appear.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

EXPECTED = [
    # name, role, states it has, states it has not
    ("Command", pyatspi.ROLE_TEXT, {pyatspi.STATE_EDITABLE, pyatspi.STATE_FOCUSED}, set()),
    ("Story", pyatspi.ROLE_TEXT, {pyatspi.STATE_MULTI_LINE}, {pyatspi.STATE_EDITABLE}),
    ("Picture", pyatspi.ROLE_IMAGE, set(), set()),
    ("Picture and story", pyatspi.ROLE_SPLIT_PANE, set(), set()),
]


def FindPlayer(seconds):
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in desktop:
            if app is not None and app.name == "quillmere":
                return app
        time.sleep(0.2)
    return None


def Descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from Descendants(child)


def EventsAfterEnter(command):
    """What the player sends from the Enter that runs command on, for 2 s."""
    events = []
    listening = [False]

    def Heard(event):
        if listening[0] and event.host_application and event.host_application.name == "quillmere":
            events.append((event.type, event.source.getRoleName(), event.source.name,
                           event.detail1))

    kinds = ["object:state-changed:showing", "object:text-changed", "object:text-caret-moved",
             "object:property-change:accessible-name"]
    pyatspi.Registry.registerEventListener(Heard, *kinds)

    def Type():
        subprocess.run(["xdotool", "type", "--delay", "30", command], check=True, timeout=10)
        return False

    def Enter():
        listening[0] = True
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=10)
        return False

    GLib.timeout_add(200, Type)
    GLib.timeout_add(1500, Enter)
    GLib.timeout_add(3500, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(Heard, *kinds)
    return events


def CheckReplyFirst(events):
    """The reply's notification shows before the input line clears, and is
    not hidden first: a screen reader looks at events in order."""
    problems = []
    if not events or events[0][:2] != ("object:state-changed:showing", "notification") \
            or not events[0][3]:
        problems.append(f"first sent {events[:1]}")
    if any(e[:2] == ("object:state-changed:showing", "notification") and not e[3] for e in events):
        problems.append("the notification was hidden")
    if not any(e[2] == "Command" and e[0].startswith("object:text") for e in events):
        problems.append("the input line's clearing was not sent")
    return problems


def main():
    app = FindPlayer(15)
    if app is None:
        print("atspi: the player did not appear on the accessibility bus")
        return 2
    failures = 0
    nodes = list(Descendants(app))
    window = [n for n in nodes if n.name == "Quillmere v1.0"]
    failures += not window
    print(f"  {'ok' if window else 'FAILED'}: the window is named Quillmere v1.0")
    for name, role, have, haveNot in EXPECTED:
        found = [n for n in nodes if n.name == name]
        if len(found) != 1:
            print(f"  FAILED: {len(found)} controls named {name!r}")
            failures += 1
            continue
        node = found[0]
        states = set(node.getState().getStates())
        problems = []
        if node.getRole() != role:
            problems.append(f"role {node.getRoleName()}")
        problems += [f"lacks {pyatspi.stateToString(s)}" for s in have - states]
        problems += [f"is {pyatspi.stateToString(s)}" for s in haveNot & states]
        failures += bool(problems)
        verdict = "FAILED: " + ", ".join(problems) if problems else "ok"
        print(f"  {verdict}: {name} is a {node.getRoleName()}")
    picture = [n for n in nodes if n.name == "Picture"]
    description = picture[0].description if picture else None
    ok = description == "first.png"
    failures += not ok
    print(f"  {'ok' if ok else 'FAILED'}: the picture's description is {description!r}")
    story = [n for n in nodes if n.name == "Story"]
    text = story[0].queryText().getText(0, -1) if story else ""
    ok = text.startswith("Alpha, read by a screen reader.")
    failures += not ok
    print(f"  {'ok' if ok else 'FAILED'}: the story text is readable: {text.splitlines()[:1]}")
    problems = CheckReplyFirst(EventsAfterEnter("help"))
    failures += bool(problems)
    verdict = "FAILED: " + "; ".join(problems) if problems else "ok"
    print(f"  {verdict}: after a command the reply is sent first, the input line's clearing after it")
    print(f"atspi: {'all' if not failures else failures} checks {'passed' if not failures else 'failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
