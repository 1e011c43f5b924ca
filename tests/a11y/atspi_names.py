#!/usr/bin/python3
"""Usage: atspi_names.py

Finds the running player on the accessibility bus and checks the names,
roles and states its controls show to a screen reader. Prints one line per
check; exits 1 when one fails, 2 when the player does not appear.
"""
import sys
import time

import pyatspi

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
    print(f"atspi: {'all' if not failures else failures} checks {'passed' if not failures else 'failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
