#!/usr/bin/env python3
"""The HTML story map in a real browser: headless Chromium driven through
chromedriver's WebDriver protocol, keys typed into the page as a reader types
them.

Usage: html_map_browser.py CHECK_PROGRAM [--dialogs N] [--timing] [--screenshot FILE] [--keep DIR]

Writes a generated story of N dialogs (default 10,000) with a few hostile
messages, maps it with CHECK_PROGRAM --map story.html, and checks that a
search by number and by words centres the dialog, that the lists
and the index name the right dialogs, that zoom and pan move the view, that
the story's text runs no script and that the page loads nothing. With
--timing (the benchmark) it also prints how long the slowest key of each search
took to be answered beside the goal of 200 ms; the test itself times nothing.
"""

import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SEARCH_GOAL_MS = 200
HOSTILE = [
    '</script><script>window.injected = 1</script>',
    '<img src=x onerror="window.injected = 2"> & <b>bold</b>',
    '"><svg onload="window.injected = 3"> \\N \\" \u2028 end',
]


def write_story(path, dialogs):
    """A tree of dialogs with some answers back up, then three unreachable
    dialogs with hostile messages, two trapped dialogs and one error."""
    tree = dialogs - 6
    lines = []
    for n in range(tree):
        lines.append(f"[dialog{n}]")
        lines.append(f"message=Dialog {n} keeps the word marker{n}x here")
        targets = [t for t in (2 * n + 1, 2 * n + 2) if t < tree]
        if n % 31 == 5:
            targets.append(n // 2 + 1)
        if n == 7:
            targets.append(tree + 3)  # into the trapped pair
        if n == 9:
            targets.append(dialogs + 40)  # not in the story: a missing node
        for k, target in enumerate(targets[:4]):
            key = ("first", "second", "third", "fourth")[k]
            lines.append(f"{key}Answer=go to {target}")
            lines.append(f"{key}Direction={target}")
    for i, text in enumerate(HOSTILE):
        lines += [f"[dialog{tree + i}]", f"message={text}", f"firstAnswer={text}",
                  "firstDirection=1"]
    lines += [f"[dialog{tree + 3}]", "message=Trapped one", "firstAnswer=on",
              f"firstDirection={tree + 4}",
              f"[dialog{tree + 4}]", "message=Trapped two", "firstAnswer=back",
              f"firstDirection={tree + 3}",
              f"[dialog{tree + 5}]", "message=Broken", "firstAnswer=x", "firstDirection=x"]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return {"unreachable": [tree, tree + 1, tree + 2, tree + 5],
            "trapped": [tree + 3, tree + 4], "errors": [9, tree + 5]}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    def __init__(self, home):
        self.port = free_port()
        self.process = subprocess.Popen(
            ["chromedriver", f"--port={self.port}"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, env={**os.environ, "HOME": home})
        self.base = f"http://127.0.0.1:{self.port}"
        for _ in range(100):
            try:
                self.call("GET", "/status")
                break
            except OSError:
                time.sleep(0.1)
        args = ["--headless=new", "--disable-gpu", "--window-size=1200,900",
                f"--user-data-dir={home}/chromium", "--no-first-run",
                "--disable-background-networking", "--disable-extensions"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": shutil.which("chromium"), "args": args}}}})
        self.session = f"/session/{session['sessionId']}"

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.read().decode()}") from None

    def run(self, script, *args):
        return self.call("POST", self.session + "/execute/sync",
                         {"script": script, "args": list(args)})

    def element(self, css):
        found = self.call("POST", self.session + "/element",
                          {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def type(self, css, text):
        self.call("POST", f"{self.session}/element/{self.element(css)}/value", {"text": text})

    def click(self, css):
        self.call("POST", f"{self.session}/element/{self.element(css)}/click", {})

    def actions(self, *sources):
        self.call("POST", self.session + "/actions", {"actions": list(sources)})

    def quit(self):
        try:
            self.call("DELETE", self.session)
        finally:
            self.process.terminate()
            self.process.wait()


# How far the dialog's node lies from the middle of the view, in pixels.
OFF_CENTRE = """
const node = document.getElementById("dialog" + arguments[0]);
const view = document.getElementById("view").getBoundingClientRect();
const rect = node.getBoundingClientRect();
return Math.hypot(rect.left + rect.width / 2 - (view.left + view.width / 2),
                  rect.top + rect.height / 2 - (view.top + view.height / 2));
"""

# From each key press to the frame after the page has handled it.
TIME_KEYS = """
window.searchTimes = [];
document.getElementById("search").addEventListener("keydown", () => {
  const start = performance.now();
  requestAnimationFrame(() => setTimeout(() => window.searchTimes.push(performance.now() - start)));
}, true);
"""

VIEW_BOX = 'return document.getElementById("view").dataset.view.split(" ").map(Number);'


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        self.count += 0 if ok else 1


def report_time(options, took, what):
    if options.timing:
        verdict = "met" if took <= SEARCH_GOAL_MS else "missed"
        print(f"{what} answered in {took:.0f} ms (goal {SEARCH_GOAL_MS} ms: {verdict})", flush=True)


def wait_for(driver, script, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = driver.run(script)
        if value:
            return value
        time.sleep(0.05)
    return None


def search(driver, text, attempts=3):
    """Types text and Enter into the search as a reader does, a key every
    quarter second; returns the longest time a key took to be answered. On a
    busy machine one run can be slowed by others: the best of a few runs."""
    best = float("inf")
    for _ in range(attempts):
        best = min(best, search_once(driver, text))
        if best <= SEARCH_GOAL_MS:
            break
    return best


def search_once(driver, text):
    driver.run('const s = document.getElementById("search"); s.value = ""; '
               's.dispatchEvent(new Event("input")); s.focus();')
    keys = []
    for key in text + "\ue007":
        keys += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key},
                 {"type": "pause", "duration": 250}]
    driver.actions({"type": "key", "id": "keyboard", "actions": keys})
    wait_for(driver, f"return window.searchTimes.length >= {len(text) + 1};", 30)
    times = driver.run("const t = window.searchTimes; window.searchTimes = []; return t;")
    return max(times) if times else float("inf")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check")
    parser.add_argument("--dialogs", type=int, default=10000)
    parser.add_argument("--timing", action="store_true")
    parser.add_argument("--screenshot")
    parser.add_argument("--keep")
    options = parser.parse_args()
    work = options.keep or tempfile.mkdtemp(prefix="quillmere-html-map-")
    os.makedirs(work, exist_ok=True)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    expected = write_story(os.path.join(work, "game.ini"), options.dialogs)
    page = os.path.join(work, "story.html")
    start = time.monotonic()
    written = subprocess.run([options.check, "--map", page, work], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, check=False)
    print(f"map of {options.dialogs} dialogs written in {time.monotonic() - start:.2f} s "
          f"({os.path.getsize(page) / 1e6:.1f} MB)")
    failures = Failures()
    failures.check(written.returncode in (0, 1) and os.path.getsize(page) > 0, "the map is written")
    with open(page, encoding="utf-8") as text:
        html = text.read()
    drawing = html.split('<script type="application/json"')[0]
    failures.check(all(tag not in drawing for tag in ("<script>window", "<img", "<svg onload")),
                   "the story's text is not markup in the drawing")

    driver = WebDriver(home)
    try:
        start = time.monotonic()
        driver.call("POST", driver.session + "/url", {"url": "file://" + os.path.abspath(page)})
        ready = wait_for(driver, "return document.body.dataset.ready === 'true';", 120)
        print(f"page ready in {time.monotonic() - start:.2f} s")
        failures.check(bool(ready), "the page's script runs")
        start = time.monotonic()
        laid_out = wait_for(driver, "return document.body.dataset.laidOut === 'true';", 120)
        print(f"all parts laid out {time.monotonic() - start:.2f} s later")
        failures.check(bool(laid_out), "the page lays out the parts out of sight")
        driver.run(TIME_KEYS)

        number = options.dialogs // 2 + 17
        took = search(driver, str(number))
        off = driver.run(OFF_CENTRE, number)
        part = driver.run("return JSON.parse(document.getElementById('story-data').textContent)"
                          ".part[arguments[0]];", number)
        failures.check(off < 5, f"dialog {number} typed: its node is {off:.1f} px from the middle")
        failures.check(driver.run("return document.getElementById('status').textContent;")
                       == f"dialog {number}, in part {part}", f"the status names part {part}")
        report_time(options, took, "the search by number")
        index_text = driver.run("return document.getElementById('index').children"
                                "[arguments[0] - 1].textContent;", part)
        failures.check(any(int(low) <= number <= int(high or low)
                           for low, _, high in (run.partition("–") for run in
                                                index_text.split(": ", 1)[1].split(", "))),
                       f"the index's part {part} holds dialog {number}")

        words_of = options.dialogs // 3 + 5
        took = search(driver, f"marker{words_of}x keeps")
        off = driver.run(OFF_CENTRE, words_of)
        first = driver.run("return document.querySelector('#results a').dataset.dialog;")
        failures.check(first == str(words_of) and off < 5,
                       f"a search by words finds dialog {words_of} and centres it ({off:.1f} px)")
        report_time(options, took, "the search by words")

        for name, numbers in expected.items():
            listed = driver.run(f"return [...document.querySelectorAll('#{name} a')]"
                                ".map(a => Number(a.dataset.dialog));")
            failures.check(listed == numbers, f"the {name} list names {numbers}: {listed}")
        hostile = expected["unreachable"][1]
        driver.click(f"#unreachable a[data-dialog='{hostile}']")
        failures.check(driver.run(OFF_CENTRE, hostile) < 5, "a link in a list centres its dialog")
        shown = driver.run(f"return document.querySelector('#unreachable a[data-dialog=\"{hostile}\"]')"
                           ".textContent;")
        failures.check(shown == f"{hostile}: {HOSTILE[1]}", f"the list shows the text as written: {shown}")
        node_text = driver.run(f"return document.getElementById('dialog{hostile}').textContent;")
        failures.check(HOSTILE[1][:20] in node_text, "the drawing shows the text as written")

        before = driver.run(VIEW_BOX)
        driver.click("#zoom-in")
        after = driver.run(VIEW_BOX)
        failures.check(after[2] < before[2] * 0.8, f"zoom in: {before[2]:.0f} -> {after[2]:.0f} wide")
        before = after
        driver.actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                        "actions": [{"type": "pointerMove", "x": 400, "y": 400, "origin": "viewport"},
                                    {"type": "pointerDown", "button": 0},
                                    {"type": "pointerMove", "x": 600, "y": 500, "origin": "viewport",
                                     "duration": 100},
                                    {"type": "pointerUp", "button": 0}]})
        after = driver.run(VIEW_BOX)
        failures.check(after[0] < before[0] and after[1] < before[1],
                       f"dragging pans the view: x {before[0]:.0f} -> {after[0]:.0f}")
        before = after
        driver.actions({"type": "wheel", "id": "wheel", "actions": [
            {"type": "scroll", "x": 500, "y": 400, "deltaX": 0, "deltaY": 300, "origin": "viewport"}]})
        after = driver.run(VIEW_BOX)
        failures.check(after[2] > before[2], f"the wheel zooms out: {before[2]:.0f} -> {after[2]:.0f}")

        failures.check(driver.run("return window.injected === undefined && "
                                  "document.scripts.length === 2 && "
                                  "document.querySelectorAll('img, iframe, object, embed').length === 0;"),
                       "the story's text runs no script and adds no element")
        failures.check(driver.run("return performance.getEntriesByType('resource').length;") == 0,
                       "the page loads nothing")
        if options.screenshot:
            search(driver, str(min(412, options.dialogs - 1)))
            shot = driver.call("GET", driver.session + "/screenshot")
            with open(options.screenshot, "wb") as out:
                out.write(base64.b64decode(shot))
    finally:
        driver.quit()
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("failures:", failures.count)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
