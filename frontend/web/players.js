// The page for every player, beside page.js: the picture on a phone held upright, taps on
// the picture, the screen as text for screen readers and as a readable text view, the
// screen kept on at a question, and the web app's offline copy and storage.
//
// What a tap stands for comes from the program: at each wait it hands over its offer
// (places on the text grid with their keys, or "any key") with the screen's text, through
// zorvoPage's "waiting" event; nothing here knows the game's screens.
(function () {
  'use strict';

  var page = window.zorvoPage;
  if (!page) return;
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('screen');
  // The picture's size is the program's (the canvas's); its cells are 8 pixels square.
  var CELL = 8;
  var wait = null;  // the program's current wait: {text, offer, afterTick}, or null

  // ---- The screen as text ----

  // What is read comes from the program (the same reader as the terminal's line mode): at
  // each wait the rows with text, {text, selected}, the rows to say now and the whole screen
  // as said. Texts that stand apart on a row are three blanks apart.

  var said = $('said');
  // Each text that stands apart on the screen is a paragraph of its own: a reader pauses.
  function announce(lines) {
    var texts = [];
    lines.forEach(function (l) { texts.push.apply(texts, l.split('   ')); });
    var parts = texts.map(function (l) {
      var p = document.createElement('p');
      p.textContent = l;
      return p;
    });
    said.replaceChildren.apply(said, parts);
  }

  // The whole screen, read on demand (F9, the button).
  function readScreen() {
    if (!wait) { announce(['Экран ещё не готов.']); return; }
    var lines = wait.reading.whole;
    announce(['Экран:'].concat(lines));
  }

  // The text view: every row with text, in a readable size; in the accessibility tree
  // always, on the screen when the player turns it on.
  var textView = $('screen-text');
  function showText(rows) {
    var lines = rows.map(function (r) {
      var div = document.createElement('div');
      div.textContent = r.selected ? '► ' + r.text + ' ◄' : r.text;
      if (r.selected) div.className = 'selected';
      return div;
    });
    textView.replaceChildren.apply(textView, lines);
  }

  page.on('waiting', function (w) {
    wait = w;
    showText(w.reading.rows);
    if (w.reading.said.length) announce(w.reading.said);
    keepAwake(w.offer.question);
  });
  page.on('ended', function () {
    wait = null;
    keepAwake(false);
    announce([$('ended-text').textContent]);
  });

  // F9 reads the screen; the programs take no F9, so it is the page's.
  window.addEventListener('keydown', function (e) {
    if (e.key !== 'F9' || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    e.stopPropagation();
    readScreen();
  }, true);

  // ---- Taps on the picture ----

  // The cell rectangle of a place in CSS pixels of the canvas's box.
  function placeRect(place, box) {
    var sx = box.width / canvas.width, sy = box.height / canvas.height;
    return {
      left: (place.column - 1) * CELL * sx, top: (place.row - 1) * CELL * sy,
      right: (place.column - 1 + place.columns) * CELL * sx, bottom: (place.row - 1 + place.rows) * CELL * sy,
    };
  }

  // What a tap at (x, y) inside the canvas stands for: the keys of the place under it or
  // nearest to it (within a finger's width: the picture's cells are small on a phone),
  // else the offer's "any key"; null when the wait offers nothing there.
  var NEAR = 12;
  function keysAt(offer, x, y, box) {
    var best = null, bestDistance = Infinity;
    offer.places.forEach(function (place) {
      var r = placeRect(place, box);
      var dx = Math.max(r.left - x, 0, x - r.right), dy = Math.max(r.top - y, 0, y - r.bottom);
      var d = Math.sqrt(dx * dx + dy * dy);
      if (d < bestDistance) { best = place; bestDistance = d; }
    });
    if (best && bestDistance <= NEAR) return best.keys;
    return offer.any === null ? null : [offer.any];
  }

  // Called by page.js for a click or tap on the picture; true when it was taken here.
  page.tapPicture = function (e) {
    if (!wait) return false;
    var box = canvas.getBoundingClientRect();
    var keys = keysAt(wait.offer, e.clientX - box.left, e.clientY - box.top, box);
    if (!keys) return false;
    wait = null;  // one tap for each wait: the next offer comes with the next wait
    keys.forEach(function (code) { page.send(code); });
    return true;
  };

  // ---- The screen stays on at a question ----

  var lock = null, wantAwake = false;
  function keepAwake(on) {
    wantAwake = on;
    if (on && !lock && navigator.wakeLock && document.visibilityState === 'visible') {
      lock = 'asking';
      navigator.wakeLock.request('screen').then(function (l) {
        lock = l;
        page.wakeLock = true;
        l.addEventListener('release', function () { if (lock === l) { lock = null; page.wakeLock = false; } });
        if (!wantAwake) keepAwake(false);
      }, function () { lock = null; });
    } else if (!on && lock && lock !== 'asking') {
      var l = lock;
      lock = null;
      page.wakeLock = false;
      l.release().catch(function () {});
    }
  }
  page.wakeLock = false;

  // Back from another tab or app: the lock the browser dropped is taken again, and the
  // program's wait looks at the clock at once, so the countdown shows the real time left.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState !== 'visible') return;
    page.wake();
    if (wantAwake) keepAwake(true);
  });

  // ---- The page's own buttons: one menu on a narrow screen ----

  var menuButton = $('menu-button');
  var tools = $('tools');
  function openMenu(open) {
    menuButton.setAttribute('aria-expanded', open ? 'true' : 'false');
    tools.classList.toggle('open', open);
  }
  menuButton.addEventListener('click', function () { openMenu(!tools.classList.contains('open')); });
  tools.addEventListener('click', function (e) { if (e.target.closest('button')) openMenu(false); });
  document.addEventListener('click', function (e) {
    if (!e.target.closest('#bar')) openMenu(false);
  });

  $('read').addEventListener('click', function (e) { e.currentTarget.blur(); readScreen(); });

  // The text view: on by default where the picture's letters come out smaller than 8 CSS
  // pixels; the player's choice is kept.
  var textToggle = $('text-toggle');
  var CHOICE = 'zorvo-text-view';
  function storedChoice() { try { return localStorage.getItem(CHOICE); } catch (e) { return null; } }
  function letterHeight() { return canvas.getBoundingClientRect().height * CELL / canvas.height; }
  function showTextView(on, remember) {
    document.body.classList.toggle('text-view', on);
    textToggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (remember) { try { localStorage.setItem(CHOICE, on ? 'on' : 'off'); } catch (e) { /* private mode */ } }
    if (page.fit) page.fit();
  }
  textToggle.addEventListener('click', function (e) {
    e.currentTarget.blur();
    showTextView(!document.body.classList.contains('text-view'), true);
  });
  function offerTextView() {
    var small = letterHeight() < 8;
    textToggle.hidden = false;
    var choice = storedChoice();
    showTextView(choice ? choice === 'on' : small, false);
  }
  offerTextView();

  // ---- Installed and offline: the service worker (folder pages only) ----

  var VERSION = document.documentElement.getAttribute('data-version');
  if (VERSION && 'serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    var hadController = !!navigator.serviceWorker.controller;
    // After the first screen, so that storing the build does not slow the first download.
    var registered = false;
    page.on('waiting', function () {
      if (registered) return;
      registered = true;
      navigator.serviceWorker.register('sw.js').then(function (reg) { page.serviceWorker = reg; }, function () {});
    });
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (!hadController) { hadController = true; return; }
      var note = $('notice');
      note.textContent = 'Загружена новая версия: она начнёт работать, когда страницу откроют заново.';
      note.hidden = false;
    });
  }

  // ---- The bases' storage: kept for good, if the browser agrees ----

  var persistNote = $('persist-note');
  var changedSet = false, persisted = null;
  function showPersist() {
    var text = persisted === null ? '' : persisted
      ? 'Браузер обещал не стирать базы, сохранённые на этой странице.'
      : 'Браузер не обещал хранить базы: при нехватке места или очистке данных сайта он может их стереть.';
    if (changedSet) text += (text ? ' ' : '') + 'Базы здесь изменены: скачайте копию кнопками «Скачать», чтобы не потерять их.';
    persistNote.textContent = text;
    persistNote.hidden = !text;
  }
  function askPersist() {
    if (!(navigator.storage && navigator.storage.persist)) return;
    navigator.storage.persist().then(function (granted) { persisted = granted; showPersist(); }, function () {});
  }
  if (navigator.storage && navigator.storage.persisted) {
    navigator.storage.persisted().then(function (p) { persisted = p; showPersist(); }, function () {});
  }
  page.on('bases', function (changed) {
    changedSet = changed;
    if (changed && !persisted) askPersist(); else showPersist();
  });
  $('bases').addEventListener('toggle', function () { if ($('bases').open && !persisted) askPersist(); });
})();
