/*
 * Holds the page's fixed style sheet and script as raw string literals that HtmlMapPage pastes
 * into every map. The script starts from the JSON in "story-data" and the stage's size, and keeps
 * one view of scale and offset that every pan, zoom, search and link click passes through show().
 * It fills the side lists from the data and handles all links through one click listener on the
 * document, so lists filled later need no listeners of their own. Once the first view is set it
 * marks the body ready, then forces each part's layout in idle time and marks the body laid out.
 */
#include "check/html_map_page.h"

// The stage's transform origin is its top-left corner, which makes the script's arithmetic hold: a
// stage point p appears at view.x + p * scale inside the pane. The pane is positioned relative, so
// the ring, placed absolutely and moved by a transform, is measured from the pane's corner.
// touch-action none leaves touch drags to the pointer handlers that pan the view.
// content-visibility auto lets the browser skip painting parts out of sight. List items left empty
// are hidden so they take no space.
const char* const kHtmlMapStyle = R"css(
html, body { margin: 0; height: 100%; font: 14px "Liberation Sans", sans-serif; }
body { display: flex; flex-direction: column; }
header { display: flex; gap: 0.5em; align-items: center; padding: 0.5em; border-bottom: 1px solid #bbb; }
#search { flex: 0 1 24em; font-size: 1em; padding: 0.2em 0.4em; }
header button { min-width: 2.2em; font-size: 1em; }
#status { color: #333; }
main { flex: 1; display: flex; min-height: 0; }
#view { flex: 1; overflow: hidden; cursor: grab; background: #fafafa; touch-action: none; }
#view:focus { outline: 2px solid #08519c; outline-offset: -2px; }
#view.dragging { cursor: grabbing; }
#view { position: relative; }
#stage { position: absolute; left: 0; top: 0; transform-origin: 0 0; }
.part { position: absolute; content-visibility: auto; }
.part > svg { display: block; }
#side { width: 22em; overflow: auto; border-left: 1px solid #bbb; padding: 0 0.8em; }
#side h2 { font-size: 1em; margin: 0.9em 0 0.3em; }
#side ol, #side ul { margin: 0; padding-left: 1.4em; }
#side li { margin: 0.15em 0; overflow-wrap: anywhere; }
#side li:empty { display: none; }
.none { color: #666; list-style: none; margin-left: -1.4em; }
/* The ring and the panes beside the drawing are layers of their own: a new
   result or a moved ring paints nothing of the drawing again. */
header, #side { will-change: transform; contain: content; }
#ring { position: absolute; left: 0; top: 0; border: 4px solid #e7298a; border-radius: 6px;
        pointer-events: none; will-change: transform; }
)css";

// show() clamps the scale to between 0.002 and 8 and redraws the ring around the last found
// dialog; the ring is shifted by its padding of 6 plus its border of 4. zoom() keeps the stage
// point under the cursor, or under the pane's centre, in place. For example, at scale 1 with x 0
// and the cursor at 100, the stage point is 100; zooming by 1.5 gives x = 100 - 150 = -50, and
// that point stays at 100. A wheel step of deltaY 100 zooms by exp(-0.2), about 0.82. The wheel
// listener is not passive, because preventDefault must stop the page from scrolling. centreOn()
// measures the dialog before it moves the view.
const char* const kHtmlMapScript = R"js(
"use strict";
(() => {
  const story = JSON.parse(document.getElementById("story-data").textContent);
  const pane = document.getElementById("view");
  const search = document.getElementById("search");
  const status = document.getElementById("status");
  const results = document.getElementById("results");
  const count = story.messages.length;
  const lowered = story.messages.map((message) => message.toLowerCase());
  const stage = document.getElementById("stage");
  const all = { x: 0, y: 0, w: parseFloat(stage.style.width), h: parseFloat(stage.style.height) };
  // The drawing is moved and scaled as a whole, by a transform of the stage:
  // one point of the drawing is one pixel at scale 1, and a change of the
  // view lays nothing out again.
  let view = { scale: 1, x: 0, y: 0 };
  // The dialog found last, in the stage's units, and the ring around it.
  let found = null;
  const ring = document.createElement("div");
  ring.id = "ring";
  ring.hidden = true;
  pane.append(ring);

  function show(next) {
    const scale = Math.min(Math.max(next.scale, 0.002), 8);
    view = { scale, x: next.x, y: next.y };
    stage.style.transform = `translate(${view.x}px, ${view.y}px) scale(${scale})`;
    const seen = visible();
    pane.dataset.view = `${seen.x} ${seen.y} ${seen.w} ${seen.h}`;
    if (found) {
      const pad = 6;
      ring.style.width = `${found.w * scale + 2 * pad}px`;
      ring.style.height = `${found.h * scale + 2 * pad}px`;
      ring.style.transform = `translate(${view.x + found.x * scale - pad - 4}px, ${view.y + found.y * scale - pad - 4}px)`;
    }
  }

  // The part of the drawing the view shows, in the drawing's own units.
  function visible() {
    return {
      x: all.x + -view.x / view.scale,
      y: all.y + -view.y / view.scale,
      w: pane.clientWidth / view.scale,
      h: pane.clientHeight / view.scale,
    };
  }

  // A point of the window in the stage's units.
  function onStage(clientX, clientY) {
    const rect = pane.getBoundingClientRect();
    return { x: (clientX - rect.left - view.x) / view.scale, y: (clientY - rect.top - view.y) / view.scale };
  }

  function zoom(factor, clientX, clientY) {
    const rect = pane.getBoundingClientRect();
    const px = (clientX ?? rect.left + rect.width / 2) - rect.left;
    const py = (clientY ?? rect.top + rect.height / 2) - rect.top;
    const at = { x: (px - view.x) / view.scale, y: (py - view.y) / view.scale };
    const scale = Math.min(Math.max(view.scale * factor, 0.002), 8);
    show({ scale, x: px - at.x * scale, y: py - at.y * scale });
  }

  function centreAt(point, scale) {
    show({ scale, x: pane.clientWidth / 2 - point.x * scale, y: pane.clientHeight / 2 - point.y * scale });
  }

  function fit() {
    const scale = Math.min(pane.clientWidth / all.w, pane.clientHeight / all.h);
    centreAt({ x: all.w / 2, y: all.h / 2 }, scale);
  }

  function centreOnElement(element, readable) {
    const rect = element.getBoundingClientRect();
    const centre = onStage(rect.left + rect.width / 2, rect.top + rect.height / 2);
    if (readable) {
      // One point of the drawing per pixel, unless nearer already.
      centreAt(centre, Math.max(view.scale, 1));
    } else {
      const width = rect.width / view.scale;
      const height = rect.height / view.scale;
      centreAt(centre, Math.min(pane.clientWidth / width, pane.clientHeight / height) * 0.95);
    }
  }

  function dialogNode(n) {
    return document.getElementById(`dialog${n}`);
  }

  function centreOn(n) {
    const node = dialogNode(n);
    if (!node) {
      return false;
    }
    const rect = node.getBoundingClientRect();
    const corner = onStage(rect.left, rect.top);
    found = { x: corner.x, y: corner.y, w: rect.width / view.scale, h: rect.height / view.scale };
    ring.hidden = false;
    centreOnElement(node, true);
    return true;
  }

  function firstWords(message) {
    const words = message.split(/\s+/).filter((word) => word !== "");
    const shown = words.slice(0, 8).join(" ");
    return words.length > 8 || shown.length > 60 ? `${shown.slice(0, 60)}…` : shown;
  }

  function dialogLink(n) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = `#dialog${n}`;
    link.dataset.dialog = String(n);
    link.textContent = `${n}: ${firstWords(story.messages[n])}`;
    item.append(link);
    return item;
  }

  function fillList(id, numbers) {
    const list = document.getElementById(id);
    if (numbers.length === 0) {
      const item = document.createElement("li");
      item.className = "none";
      item.textContent = "none";
      list.append(item);
      return;
    }
    const items = document.createDocumentFragment();
    for (const n of numbers) {
      items.append(dialogLink(n));
    }
    list.append(items);
  }

  // Sorted numbers as runs: 3–7, 9, 12–13.
  function runs(numbers) {
    const text = [];
    for (let i = 0; i < numbers.length; ) {
      let j = i;
      while (j + 1 < numbers.length && numbers[j + 1] === numbers[j] + 1) {
        j += 1;
      }
      text.push(j === i ? `${numbers[i]}` : `${numbers[i]}–${numbers[j]}`);
      i = j + 1;
    }
    return text.join(", ");
  }

  function fillIndex() {
    const byPart = Array.from({ length: story.parts }, () => []);
    story.part.forEach((part, n) => {
      if (part > 0) {
        byPart[part - 1].push(n);
      }
    });
    const items = document.createDocumentFragment();
    byPart.forEach((numbers, i) => {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = `#part${i + 1}`;
      link.dataset.part = String(i + 1);
      link.textContent = `part ${i + 1}`;
      item.append(link, `: ${runs(numbers)}`);
      items.append(item);
    });
    document.getElementById("index").append(items);
  }

  function say(text) {
    status.textContent = text;
  }

  function find(query) {
    results.replaceChildren();
    const text = query.trim();
    if (text === "") {
      say("");
      return;
    }
    if (/^[0-9]+$/.test(text)) {
      const n = Number(text);
      if (n >= count) {
        say(`no dialog ${text} in the story`);
      } else if (story.part[n] === 0 || !centreOn(n)) {
        say(`dialog ${n} is not drawn in this map`);
      } else {
        results.append(dialogLink(n));
        say(`dialog ${n}, in part ${story.part[n]}`);
      }
      return;
    }
    const words = text.toLowerCase().split(/\s+/);
    if (text.length < 3) {
      say("type at least three letters");
      return;
    }
    const matches = [];
    for (let n = 0; n < count; n += 1) {
      if (story.part[n] > 0 && words.every((word) => lowered[n].includes(word))) {
        matches.push(n);
      }
    }
    const items = document.createDocumentFragment();
    for (const n of matches.slice(0, 50)) {
      items.append(dialogLink(n));
    }
    results.append(items);
    const more = matches.length > 50 ? ", the first 50 listed" : "";
    say(matches.length === 1 ? "1 dialog found" : `${matches.length} dialogs found${more}`);
    if (matches.length > 0) {
      centreOn(matches[0]);
    }
  }

  document.addEventListener("click", (event) => {
    const link = event.target.closest("a[data-dialog], a[data-part]");
    if (!link) {
      return;
    }
    event.preventDefault();
    if (link.dataset.dialog !== undefined) {
      const n = Number(link.dataset.dialog);
      centreOn(n);
      say(`dialog ${n}, in part ${story.part[n]}`);
    } else {
      centreOnElement(document.getElementById(`part${link.dataset.part}`), false);
      say(`part ${link.dataset.part}`);
    }
  });

  search.addEventListener("input", () => find(search.value));
  search.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      find(search.value);
    }
  });
  document.getElementById("zoom-in").addEventListener("click", () => zoom(1.5));
  document.getElementById("zoom-out").addEventListener("click", () => zoom(1 / 1.5));
  document.getElementById("fit").addEventListener("click", fit);

  pane.addEventListener("wheel", (event) => {
    event.preventDefault();
    zoom(Math.exp(-event.deltaY * 0.002), event.clientX, event.clientY);
  }, { passive: false });

  let drag = null;
  pane.addEventListener("pointerdown", (event) => {
    drag = { x: event.clientX, y: event.clientY, from: view };
    pane.setPointerCapture(event.pointerId);
    pane.classList.add("dragging");
  });
  pane.addEventListener("pointermove", (event) => {
    if (drag) {
      show({ ...drag.from, x: drag.from.x + event.clientX - drag.x, y: drag.from.y + event.clientY - drag.y });
    }
  });
  const endDrag = () => {
    drag = null;
    pane.classList.remove("dragging");
  };
  pane.addEventListener("pointerup", endDrag);
  pane.addEventListener("pointercancel", endDrag);

  pane.addEventListener("keydown", (event) => {
    const step = pane.clientWidth / 8;
    const moves = {
      ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step],
    };
    if (moves[event.key]) {
      const [dx, dy] = moves[event.key];
      show({ ...view, x: view.x + dx, y: view.y + dy });
    } else if (event.key === "+" || event.key === "=") {
      zoom(1.5);
    } else if (event.key === "-") {
      zoom(1 / 1.5);
    } else if (event.key === "0") {
      fit();
    } else {
      return;
    }
    event.preventDefault();
  });

  fillList("unreachable", story.unreachable);
  fillList("trapped", story.trapped);
  fillList("errors", story.errors);
  fillIndex();
  // A map too large to read whole opens at dialog 0, one point per pixel.
  fit();
  const wanted = /^#dialog([0-9]+)$/.exec(location.hash);
  if (wanted) {
    find(wanted[1]);
  } else if (view.scale < 0.5 && dialogNode(0)) {
    centreOnElement(dialogNode(0), true);
  }
  document.body.dataset.ready = "true";

  // The parts out of sight are laid out while the reader does nothing, so
  // that a search later moves to a part that is ready.
  const boxes = [...stage.querySelectorAll(".part > svg > g")];
  let next = 0;
  function layOut(deadline) {
    while (next < boxes.length && deadline.timeRemaining() > 5) {
      boxes[next].getBoundingClientRect();
      next += 1;
    }
    if (next < boxes.length) {
      requestIdleCallback(layOut);
    } else {
      document.body.dataset.laidOut = "true";
    }
  }
  requestIdleCallback(layOut);
})();
)js";
