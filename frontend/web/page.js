// The page around the program (zorvo or basedit compiled to WebAssembly): the canvas, the
// keys, the question bases in the browser's storage, and the page's own buttons.
//
// Storage: the sample bases are files beside the program (inside the single-file page),
// fetched when a run needs them; a base the program changed, or one
// the player loaded, is stored in IndexedDB by its file name, and only those files are
// stored. A program that may change the bases (the editor) holds the Web Lock "zorvo-bases"
// while it runs, so two tabs never work on two copies of the same base; a second tab waits
// and says why. Every write also checks the version it started from, so a write over a
// newer copy is refused rather than made.
(function () {
  'use strict';

  var PROGRAM = document.body.getAttribute('data-program');  // "zorvo" or "basedit"
  var BASES = ['base1.qzb', 'base2.qzb', 'base3.qzb'];
  var LOCK = 'zorvo-bases';

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('screen');
  var context = canvas.getContext('2d', { alpha: false });

  var params = new URLSearchParams(location.search);
  var clockStart = null;
  if (params.has('clock')) {
    var c = Number(params.get('clock'));
    if (isFinite(c) && c >= 0) clockStart = c;
  }

  // What tests and benchmarks read: frames drawn, the first frame's time, the end status.
  var page = window.zorvoPage = {
    program: PROGRAM, frames: 0, rowsHanded: 0, firstFrameAt: null, status: null, state: 'loading',
    script: function (text) { return queueScript(text); },
    // The program waits for a key with nothing queued and no timer, or has ended.
    idle: function () {
      if (!run) return false;
      if (run.stopped) return page.state === 'ended';
      return run.waiter !== null && run.waiter.timer === null && run.events.length === 0;
    },
    // For the page's other scripts (players.js): a key code to the program, a wake-up of
    // its wait (time may have passed unseen), and the program's events: "waiting" with
    // {text, offer, afterTick} at each wait, "ended" with the status.
    send: function (code) { sendCode(code); },
    wake: function () { if (run && !run.stopped) run.wake(); },
    listeners: {},
    on: function (name, fn) { (page.listeners[name] = page.listeners[name] || []).push(fn); },
    emit: function (name, value) { (page.listeners[name] || []).forEach(function (fn) { fn(value); }); },
  };

  // The build's version, which every file of the folder pages is asked for with, so that a
  // page never runs with another build's program (see sw.js); empty in the single file.
  var VERSION = document.documentElement.getAttribute('data-version') || '';
  function versioned(file) { return VERSION ? file + '?v=' + VERSION : file; }

  // ---- Messages of the page ----

  function say(id, text) {
    var el = $(id);
    el.textContent = text || '';
    el.hidden = !text;
  }

  // ---- IndexedDB: one record per stored base, {bytes, version, saved} ----

  var dbPromise = null;
  function db() {
    if (!dbPromise) {
      dbPromise = new Promise(function (resolve, reject) {
        if (!window.indexedDB) { reject(new Error('IndexedDB недоступна')); return; }
        var open = indexedDB.open('zorvo', 1);
        open.onupgradeneeded = function () { open.result.createObjectStore('bases'); };
        open.onsuccess = function () { resolve(open.result); };
        open.onerror = function () { reject(open.error); };
      });
    }
    return dbPromise;
  }

  // A stored record as the page writes it: {bytes: Uint8Array or ArrayBuffer, version: a whole
  // number from 1, saved}. Anything else (a string, a Blob, a missing field) is damaged: it is
  // never taken for a base, and never overwritten without the player's word.
  function validRecord(r) {
    if (!r || typeof r !== 'object') return false;
    var bytesOk = r.bytes instanceof Uint8Array || r.bytes instanceof ArrayBuffer;
    return bytesOk && typeof r.version === 'number' && r.version >= 1 && Math.floor(r.version) === r.version;
  }

  // The stored bases: {name: record}, with the damaged ones apart in `damaged` ({name: raw}).
  function readStored() {
    return db().then(function (d) {
      return new Promise(function (resolve, reject) {
        var tx = d.transaction('bases', 'readonly');
        var store = tx.objectStore('bases');
        var out = {};
        Object.defineProperty(out, 'damaged', { value: {}, enumerable: false });
        BASES.forEach(function (name) {
          var get = store.get(name);
          get.onsuccess = function () {
            if (get.result === undefined) return;
            if (validRecord(get.result)) out[name] = get.result;
            else out.damaged[name] = get.result;
          };
        });
        tx.oncomplete = function () { resolve(out); };
        tx.onerror = tx.onabort = function () { reject(transactionError(tx)); };
      });
    }).catch(function (e) {
      say('notice', 'Хранилище браузера недоступно (' + e.message + '): работаем на образцовых базах, ' +
          'изменения не сохранятся.');
      var none = {};
      Object.defineProperty(none, 'damaged', { value: {}, enumerable: false });
      return none;
    });
  }

  // Why a transaction failed, in words: its error, or, when the browser aborted it without
  // one, that it was aborted.
  function transactionError(tx) {
    var e = tx.error;
    if (e && e.name === 'QuotaExceededError') return new Error('в хранилище браузера не хватило места');
    if (e) return new Error(e.name + (e.message ? ': ' + e.message : ''));
    return new Error('браузер прервал запись в хранилище (без объяснения причины)');
  }

  // Writes `changes` ({name: {bytes, from}}, bytes null to remove) in one transaction. A base
  // whose stored version is no longer `from` is not written: that base was changed elsewhere;
  // nor is one whose stored record is damaged, unless the change has no `from` (the player's
  // own choice: a loaded file, the samples back). Resolves to the list of names refused (their
  // reasons in `changes[name].refused`: 'newer' or 'damaged'); the new versions go into
  // `changes`.
  function writeStored(changes) {
    return db().then(function (d) {
      return new Promise(function (resolve, reject) {
        var tx = d.transaction('bases', 'readwrite');
        var store = tx.objectStore('bases');
        var refused = [];
        Object.keys(changes).forEach(function (name) {
          var change = changes[name];
          var get = store.get(name);
          get.onsuccess = function () {
            var damaged = get.result !== undefined && !validRecord(get.result);
            var version = get.result && !damaged ? get.result.version : 0;
            if (change.from !== undefined && (damaged || version !== change.from)) {
              change.refused = damaged ? 'damaged' : 'newer';
              refused.push(name);
              return;
            }
            if (change.bytes === null) { store.delete(name); change.version = 0; return; }
            change.version = version + 1;
            store.put({ bytes: change.bytes, version: change.version, saved: Date.now() }, name);
          };
        });
        tx.oncomplete = function () { resolve(refused); };
        tx.onerror = tx.onabort = function () { reject(transactionError(tx)); };
      });
    });
  }

  // ---- Web Locks ----

  var haveLocks = !!(navigator.locks && navigator.locks.request);

  // Runs `body` (which returns a promise) holding the bases' lock; `waiting` is called when
  // another tab holds it and this one must wait.
  function withLock(waiting, body) {
    if (!haveLocks) return body();
    return navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (lock) return body().then(function (v) { return { value: v }; });
      return null;
    }).then(function (held) {
      if (held) return held.value;
      waiting();
      return navigator.locks.request(LOCK, function () { return body(); });
    });
  }

  // ---- One run of the program ----

  var run = null;          // the current run, or null
  var modulePromise = null;
  var wasmBinary = null;   // the single-file page carries the program in itself

  // The bytes of a module or a sample base carried inside the single-file page, or null.
  function embeddedBytes(id) {
    var el = $(id);
    if (!el) return null;
    var text = atob(el.textContent.trim());
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function loadFactory() {
    if (!wasmBinary) wasmBinary = embeddedBytes('zorvo-wasm');
    return window.createZorvo;
  }

  // The sample bases, {name: bytes}: from inside the single-file page, else fetched from
  // beside the program (the game's page has already asked for them with its first bytes).
  var samplesPromise = null;
  function samples() {
    if (samplesPromise) return samplesPromise;
    samplesPromise = Promise.all(BASES.map(function (name) {
      var inside = embeddedBytes('zorvo-sample-' + name);
      if (inside) return inside;
      return fetch(versioned('samples/' + name)).then(function (response) {
        if (!response.ok) throw new Error('не загрузилась образцовая база ' + name + ' (' + response.status + ')');
        return response.arrayBuffer();
      }).then(function (buffer) { return new Uint8Array(buffer); });
    })).then(function (list) {
      var out = {};
      BASES.forEach(function (name, i) { out[name] = list[i]; });
      return out;
    });
    samplesPromise.catch(function () { samplesPromise = null; });  // tried again next time
    return samplesPromise;
  }

  // The base tool's module, loaded the first time a file is loaded.
  var qzbModule = null;
  function loadQzb() {
    if (qzbModule) return qzbModule;
    qzbModule = new Promise(function (resolve, reject) {
      var create = function () {
        var options = { print: function (t) { console.log(t); }, printErr: function (t) { console.warn(t); },
                        locateFile: versioned };
        var bytes = embeddedBytes('zorvo-qzb-wasm');
        if (bytes) options.wasmBinary = bytes;
        window.createZorvoQzb(options).then(resolve, reject);
      };
      if (window.createZorvoQzb) { create(); return; }
      var script = document.createElement('script');
      script.src = versioned('qzb-web.js');
      script.onload = create;
      script.onerror = function () { reject(new Error('не загрузилась программа проверки баз (qzb-web.js)')); };
      document.head.appendChild(script);
    });
    qzbModule.catch(function () { qzbModule = null; });
    return qzbModule;
  }

  function Run(owner) {
    this.owner = owner;      // may store the bases the program changes
    this.events = [];
    this.waiter = null;
    this.stopped = false;
    this.known = {};         // per base: {node, size, stamp, bytes, version}
    this.basesIn = false;    // the bases are in the program's folder: it may take events
    var self = this;
    this.finished = new Promise(function (resolve) { self.finish = resolve; });
    this.shown = new Promise(function (resolve) { self.showed = resolve; });  // its first frame
  }

  // The page object the program calls (backends/web/web_page.js).
  Run.prototype.host = function () {
    var self = this;
    return {
      clockStart: clockStart,
      // The program hands over its picture as RGBA, and which runs of rows changed; only
      // those go to the canvas. Its size is the program's too.
      present: function (buffer, rgba, width, height, runs) {
        if (self.stopped) return;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          fit();
        }
        for (var k = 0; k < runs.length; k += 2) {
          var begin = runs[k], rows = runs[k + 1] - runs[k];
          var bytes = new Uint8ClampedArray(buffer, rgba + begin * width * 4, rows * width * 4);
          context.putImageData(new ImageData(bytes, width, rows), 0, begin);
          page.rowsHanded += rows;
        }
        page.frames++;
        self.showed();
        if (page.firstFrameAt === null) {
          page.firstFrameAt = performance.now();
          page.state = 'running';
        }
      },
      // No event reaches the program before the bases are in its folder (see start).
      take: function () { return self.events.length && self.basesIn ? self.events.shift() : null; },
      waitForEvent: function (ms, done) {
        if (self.stopped) return;  // a stopped program sleeps for ever
        if (self.events.length && self.basesIn) { done(); return; }
        var waiter = { done: done, timer: null };
        if (ms >= 0) waiter.timer = setTimeout(function () { self.wake(); }, ms);
        self.waiter = waiter;
      },
      sleep: function (ms, done) {
        setTimeout(function () { if (!self.stopped) done(); }, ms);
      },
      saveBases: function (done) {
        if (!self.basesChanged()) { done(); return; }
        self.saveBases().then(function () { if (!self.stopped) done(); });
      },
      waiting: function (reading, offer, afterTick) {
        if (!self.stopped) page.emit('waiting', { reading: reading, offer: offer, afterTick: afterTick });
      },
      ended: function (status) { self.ended(status); },
    };
  };

  Run.prototype.push = function (event) {
    if (this.stopped) return;
    this.events.push(event);
    this.wake();
  };

  Run.prototype.wake = function () {
    var waiter = this.waiter;
    if (!waiter) return;
    this.waiter = null;
    if (waiter.timer !== null) clearTimeout(waiter.timer);
    waiter.done();
  };

  Run.prototype.basesChanged = function () {
    if (!this.owner || this.stopped) return false;
    var FS = this.module.FS;
    for (var i = 0; i < BASES.length; ++i) {
      var k = this.known[BASES[i]];
      var node;
      try { node = FS.lookupPath('/bases/' + BASES[i]).node; } catch (e) { node = null; }
      if (!node || !k) { if (node !== (k ? k.node : null)) return true; continue; }
      if (node !== k.node || node.usedBytes !== k.size || node.timestamp !== k.stamp) return true;
    }
    return false;
  };

  Run.prototype.saveBases = function () {
    var self = this, FS = this.module.FS;
    var changes = {};
    BASES.forEach(function (name) {
      var k = self.known[name] || {};
      var node = null, bytes = null;
      try {
        node = FS.lookupPath('/bases/' + name).node;
        bytes = FS.readFile('/bases/' + name);
      } catch (e) { node = null; }
      if (!node) return;  // the programs never remove a base
      var same = k.bytes && k.bytes.length === bytes.length && k.bytes.every(function (b, i) { return b === bytes[i]; });
      k.node = node; k.size = node.usedBytes; k.stamp = node.timestamp;
      self.known[name] = k;
      if (!same) changes[name] = { bytes: bytes, from: k.version || 0 };
    });
    if (!Object.keys(changes).length) return Promise.resolve();
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    return writeStored(changes).then(function (refused) {
      Object.keys(changes).forEach(function (name) {
        if (refused.indexOf(name) >= 0) return;
        self.known[name].bytes = changes[name].bytes;
        self.known[name].version = changes[name].version;
      });
      page.emit('bases', true);
      var newer = refused.filter(function (n) { return changes[n].refused === 'newer'; });
      var damaged = refused.filter(function (n) { return changes[n].refused === 'damaged'; });
      var lines = [];
      if (newer.length) {
        lines.push('Не сохранено: за это время ' + newer.join(', ') + ' изменили в другой вкладке. ' +
                   'Перезагрузите страницу, чтобы работать с новой версией.');
      }
      if (damaged.length) {
        lines.push('Не сохранено: запись ' + damaged.join(', ') + ' в хранилище браузера повреждена, ' +
                   'и программа её не затирает.');
      }
      if (lines.length) {
        say('notice', lines.join(' ') + ' Кнопки «Скачать» в «Базах вопросов» дают то, что сейчас в программе.');
      }
    }).catch(function (e) {
      say('notice', 'Не удалось сохранить базы в браузере: ' + reasonOf(e) +
          '. Скачайте их кнопками «Скачать» в «Базах вопросов»: они дают то, что сейчас в программе, ' +
          'с вашими изменениями.');
    });
  };

  Run.prototype.ended = function (status) {
    if (this.stopped) return;
    this.stopped = true;
    page.status = status;
    page.state = 'ended';
    var editor = PROGRAM === 'basedit';
    $('ended-text').textContent = status === 0
      ? (editor ? 'Редактор завершил работу.' : 'Игра завершена.')
      : (editor ? 'Редактор остановлен' : 'Игра остановлена') + ' из-за ошибки (код ' + status +
        '): что случилось, написано на экране.';
    $('ended').hidden = false;
    page.emit('ended', status);
    this.finish(status);
  };

  // Stops a run for good: its program stays asleep and is dropped.
  Run.prototype.stop = function () {
    if (this.stopped) return;
    this.stopped = true;
    if (this.waiter && this.waiter.timer !== null) clearTimeout(this.waiter.timer);
    this.waiter = null;
    this.finish(null);
  };

  // Fills /bases with the stored bases (the samples for the others) and starts the program.
  // The game's first screen reads the three bases, so it starts once they are in. The
  // editor reads none before its first key (its main menu comes first), so it starts at
  // once, fetches the samples after its first frame, and no event reaches it until they are
  // in (take and waitForEvent hold them): whatever it does with a base comes after a key.
  Run.prototype.start = function (stored) {
    var self = this;
    var factory = loadFactory();
    var options = {
      zorvo: this.host(),
      noInitialRun: true,
      locateFile: versioned,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
    };
    if (wasmBinary) options.wasmBinary = wasmBinary;
    var editor = PROGRAM === 'basedit';
    var needed = BASES.some(function (name) { return !stored[name]; });
    // The editor's samples come after its first frame, so as not to slow its download.
    var sampleBytes = !needed ? Promise.resolve({}) : editor ? this.shown.then(samples) : samples();
    var loaded = editor ? factory(options) : Promise.all([factory(options), sampleBytes]).then(function (both) {
      return both[0];
    });
    return loaded.then(function (module) {
      if (self.stopped) return;
      self.module = module;
      var FS = module.FS;
      try { FS.mkdir('/bases'); } catch (e) { /* there already */ }
      FS.chdir('/bases');
      var fill = sampleBytes.then(function (sample) {
        if (self.stopped) return;
        BASES.forEach(function (name) {
          var entry = stored[name];
          var bytes = entry ? new Uint8Array(entry.bytes) : sample[name];
          FS.writeFile('/bases/' + name, bytes);
          // A stamp of 0 tells every later write by the program from this one.
          FS.utime('/bases/' + name, 0, 0);
          var node = FS.lookupPath('/bases/' + name).node;
          self.known[name] = { node: node, size: node.usedBytes, stamp: node.timestamp, bytes: bytes,
                               version: entry ? entry.version : 0 };
        });
        self.basesIn = true;
        self.wake();
      });
      var begin = function () {
        if (self.stopped) return;
        page.emit('bases', Object.keys(stored).length > 0);  // the player's own set, or the samples
        $('ended').hidden = true;
        page.status = null;
        module.callMain([PROGRAM]);
      };
      if (!editor) return fill.then(begin);
      fill.catch(function (e) {
        say('notice', 'Образцовые базы не загрузились: ' + reasonOf(e) + '. Откройте страницу заново.');
        page.state = 'failed';
      });
      begin();
    });
  };

  // The whole life of one run: the editor takes the lock before it reads the bases and
  // keeps it to the end; the game only reads them, at its start.
  function startRun() {
    var r = run = new Run(PROGRAM === 'basedit');
    page.state = 'loading';
    var begin = function () {
      if (r.stopped) return Promise.resolve();
      say('notice', '');
      return readStored().then(function (stored) {
        if (Object.keys(stored.damaged).length) { offerDamaged(stored.damaged, r); return null; }
        return r.start(stored).then(function () { return r.finished; });
      });
    };
    var failed = function (e) {
      say('notice', 'Программа не запустилась: ' + (e && e.message ? e.message : e));
      page.state = 'failed';
    };
    if (!r.owner) return begin().catch(failed);
    if (!haveLocks) {
      say('notice', 'Этот браузер не даёт вкладкам договориться о базах (нужен https или localhost): ' +
          'не открывайте редактор в двух вкладках сразу.');
      return readStored().then(function (stored) {
        if (Object.keys(stored.damaged).length) { offerDamaged(stored.damaged, r); return null; }
        return r.start(stored);
      }).catch(failed);
    }
    return withLock(function () {
      page.state = 'waiting';
      say('notice', 'Базы вопросов сейчас открыты в редакторе в другой вкладке этого сайта. Чтобы ' +
          'ничего не потерялось, с базами работает одна программа за раз: редактор здесь начнёт ' +
          'работу сам, как только ту вкладку закроют или выйдут там из редактора.');
    }, begin).catch(failed);
  }

  // A stored record that is no base stops the start: the player keeps a copy of it or takes
  // the sample in its place; nothing is overwritten before that.
  function offerDamaged(damaged, r) {
    page.state = 'damaged';
    r.stop();
    var notice = $('notice');
    notice.textContent = '';
    notice.hidden = false;
    Object.keys(damaged).forEach(function (name) {
      var line = document.createElement('span');
      line.textContent = 'Сохранённая в этом браузере база ' + name + ' не читается (запись повреждена). ' +
                         'Можно скачать запись как есть или взять вместо неё образцовую базу. ';
      var keep = document.createElement('button');
      keep.type = 'button';
      keep.textContent = 'Скачать запись ' + name;
      keep.addEventListener('click', function () {
        var raw = damaged[name];
        var blob = raw instanceof Blob ? raw
                 : typeof raw === 'string' ? new Blob([raw], { type: 'text/plain' })
                 : raw && (raw.bytes instanceof Blob) ? raw.bytes
                 : new Blob([JSON.stringify(raw, null, 1) || String(raw)], { type: 'application/json' });
        download(blob, name + '.damaged');
      });
      var sample = document.createElement('button');
      sample.type = 'button';
      sample.textContent = 'Взять образцовую ' + name;
      sample.addEventListener('click', function () {
        var changes = {};
        changes[name] = { bytes: null };
        withLock(function () {}, function () { return writeStored(changes); }).then(function () {
          say('notice', '');
          restart();
        }, function (e) { storageFailed(e); });
      });
      line.appendChild(keep);
      line.appendChild(document.createTextNode(' '));
      line.appendChild(sample);
      notice.appendChild(line);
    });
  }

  function restart() {
    if (run) run.stop();
    $('ended').hidden = true;
    startRun();
  }

  // Changes the stored bases (a loaded file, the samples back) and starts the program again.
  // The editor's own lock covers the change where this tab holds it; otherwise the change
  // takes the lock for itself.
  function changeStored(changes, done, failed) {
    var mine = run && run.owner && !run.stopped && run.module;
    var write = function () { return writeStored(changes); };
    var after = function () { if (done) done(); restart(); };
    if (mine) { write().then(after, function (e) { storageFailed(e, failed); }); return; }
    // An editor of this tab still waiting for the lock would take it before the write: it is
    // stopped, and started again whatever the write's outcome. A game that runs goes on
    // until the write has succeeded.
    var waiting = run && run.owner && !run.stopped;
    if (waiting) run.stop();
    withLock(function () {
      say('notice', 'Базы вопросов сейчас открыты в редакторе в другой вкладке: файл будет записан, ' +
          'как только там выйдут из редактора или закроют вкладку.');
    }, write).then(after, function (e) {
      storageFailed(e, failed);
      if (waiting) restart();
    });
  }

  // Why a write failed, as the end of a sentence (no full stop of its own).
  function reasonOf(e) {
    return (e && e.message ? e.message : String(e)).replace(/[.\s]+$/, '');
  }

  function storageFailed(e, failed) {
    var reason = reasonOf(e);
    if (failed) { failed(reason); return; }
    say('notice', 'Не удалось записать в хранилище браузера: ' + reason);
  }

  // ---- Keys ----

  var NAMED = {
    Enter: 13, Escape: 27, Backspace: 8, Tab: 9,
    ArrowUp: 256 + 0x48, ArrowDown: 256 + 0x50, ArrowLeft: 256 + 0x4B, ArrowRight: 256 + 0x4D,
    Home: 256 + 0x47, End: 256 + 0x4F, PageUp: 256 + 0x49, PageDown: 256 + 0x51,
    Insert: 256 + 0x52, Delete: 256 + 0x53,
  };
  for (var f = 1; f <= 10; ++f) NAMED['F' + f] = 256 + 58 + f;
  NAMED.F11 = 256 + 133;
  NAMED.F12 = 256 + 134;
  // The replay script's names of the same keys.
  var SCRIPT_NAMES = {
    Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Up: 'ArrowUp', Down: 'ArrowDown',
    Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown',
    Ins: 'Insert', Del: 'Delete',
  };

  // The code of a typed character in code page 866 (the program's own table), or null.
  function charCode(ch) {
    var cp = ch.codePointAt(0);
    if (cp < 0x20 || cp === 0x7F) return null;  // control characters come from their keys
    if (cp < 0x80) return cp;
    if (!run || !run.module) return null;
    var code = run.module._zorvo_web_cp866_of(cp);
    return code < 0 ? null : code;
  }

  // A key to the program, with its physical position where the key event tells it.
  function sendCode(code, position, capsLock) {
    if (!run || code === null) return;
    if ((position === undefined || position < 0) && !capsLock) run.push(code);
    else run.push({ key: code, position: position === undefined ? -1 : position, capsLock: !!capsLock });
  }

  function sendText(text) {
    Array.from(text).forEach(function (ch) { sendCode(charCode(ch)); });
  }

  function isFormControl(el) {
    return el && el !== typing && /^(INPUT|SELECT|TEXTAREA|BUTTON|SUMMARY|A)$/.test(el.tagName);
  }

  var typing = $('typing');

  document.addEventListener('keydown', function (e) {
    if (e.isComposing || e.keyCode === 229) return;  // the on-screen keyboard's text comes as input
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.key === 'Enter')) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    var altGraph = e.getModifierState && e.getModifierState('AltGraph');
    if ((e.ctrlKey || e.altKey || e.metaKey) && !altGraph) return;  // the browser's own keys
    if (isFormControl(e.target)) return;
    var code = null;
    if (Object.prototype.hasOwnProperty.call(NAMED, e.key)) code = NAMED[e.key];
    else if (Array.from(e.key).length === 1) code = charCode(e.key);
    else return;
    e.preventDefault();
    if (e.target === typing) { sendCode(code); return; }  // the device's keyboard: no position
    physicalKeyboard();
    // Where the key sits: its letter on a US keyboard, so that the game's command letters
    // work by position under any layout, as in the window.
    var letter = /^Key([A-Z])$/.exec(e.code || '');
    // Caps Lock on and Shift up: a letter upper case by Caps Lock alone, which the command
    // letters count in lower case (Shift+A stays A).
    var capsLock = !!(e.getModifierState && e.getModifierState('CapsLock')) && !e.shiftKey;
    sendCode(code, letter ? letter[1].toLowerCase().charCodeAt(0) : (e.code ? 0 : -1), capsLock);
  });

  // The device's on-screen keyboard types into the hidden field; its text goes on as keys.
  typing.addEventListener('input', function (e) {
    if (e.isComposing) return;
    sendText(typing.value);
    typing.value = '';
  });
  typing.addEventListener('compositionend', function () {
    sendText(typing.value);
    typing.value = '';
  });

  // Replay-script lines, for tests: key, type, code, ext and wait, queued in order.
  function queueScript(text) {
    var events = [];
    text.split('\n').forEach(function (raw, index) {
      var line = raw.replace(/\r$/, '');
      var bare = line.trim();
      if (!bare || bare[0] === '#') return;
      var space = bare.indexOf(' ');
      var word = space < 0 ? bare : bare.slice(0, space);
      var arg = space < 0 ? '' : bare.slice(space + 1);
      var fail = function (why) { throw new Error('line ' + (index + 1) + ': ' + why); };
      if (word === 'key') {
        if (arg === 'Space') events.push(32);
        else if (SCRIPT_NAMES[arg]) events.push(NAMED[SCRIPT_NAMES[arg]]);
        else if (/^F\d\d?$/.test(arg) && NAMED[arg]) events.push(NAMED[arg]);
        else if (Array.from(arg).length === 1 && charCode(arg) !== null) events.push(charCode(arg));
        else fail('unknown key "' + arg + '"');
      } else if (word === 'type') {
        var typed = line.slice(line.indexOf('type') + 5);
        Array.from(typed).forEach(function (ch) {
          var code = charCode(ch);
          if (code === null) fail('type: no such character');
          events.push(code);
        });
      } else if (word === 'code' || word === 'ext') {
        var n = Number(arg);
        if (!(n >= 0 && n <= 255 && Math.floor(n) === n)) fail(word + ' takes a code from 0 to 255');
        events.push(word === 'code' ? n : 256 + n);
      } else if (word === 'wait') {
        var s = Number(arg);
        if (!(s >= 0)) fail('wait takes a number of seconds');
        events.push({ wait: s });
      } else {
        fail('unknown line "' + bare + '"');
      }
    });
    events.forEach(function (e) { run.push(e); });
    return events.length;
  }

  // ---- The on-screen key strip ----

  var strip = $('strip');
  var SCRIPT_CODES = {
    Enter: 13, Esc: 27, Backspace: 8, Up: NAMED.ArrowUp, Down: NAMED.ArrowDown, Left: NAMED.ArrowLeft,
    Right: NAMED.ArrowRight,
  };
  strip.addEventListener('click', function (e) {
    var button = e.target.closest('button');
    if (!button) return;
    e.preventDefault();
    var key = button.getAttribute('data-key');
    if (key === 'keyboard') { typing.focus(); return; }
    if (Object.prototype.hasOwnProperty.call(SCRIPT_CODES, key)) sendCode(SCRIPT_CODES[key]);
    else sendText(key);
  });

  function showStrip(on) {
    strip.hidden = !on;
    $('strip-toggle').setAttribute('aria-pressed', on ? 'true' : 'false');
    fit();
  }

  var sawPhysical = false;
  function physicalKeyboard() {
    if (sawPhysical) return;
    sawPhysical = true;
    if (touchFirst && !strip.hidden) showStrip(false);
  }
  var touchFirst = window.matchMedia && matchMedia('(pointer: coarse)').matches;
  window.addEventListener('touchstart', function () {
    if (!sawPhysical && strip.hidden && !touchFirst) { touchFirst = true; showStrip(true); }
  }, { passive: true, once: true });

  // A tap on the picture stands for what the program's wait offers there (players.js); in
  // the editor any other tap brings up the device's keyboard for its text fields.
  canvas.addEventListener('click', function (e) {
    if (page.tapPicture && page.tapPicture(e)) return;
    if (PROGRAM === 'basedit' && touchFirst) typing.focus();
  });

  // ---- The picture: fit to the window, 4:3 or square pixels, full screen, screenshot ----

  var square = false;
  var upright = window.matchMedia ? matchMedia('(orientation: portrait)') : { matches: false };
  function fit() {
    var stage = $('stage');
    var w = stage.clientWidth, h = stage.clientHeight;
    // Held upright, the picture takes the screen's width at the top and the stage is as tall
    // as the picture: the height is what the bar, the key strip and the bases' line leave.
    if (upright.matches) {
      h = window.innerHeight - $('bar').offsetHeight - $('notice').offsetHeight - strip.offsetHeight -
          $('bases').querySelector('summary').offsetHeight - 12;
      h = Math.max(h, 100);
    }
    var ratio = square ? canvas.width / canvas.height : 4 / 3;
    var cw = Math.min(w, h * ratio);
    var ch = cw / ratio;
    canvas.style.width = Math.floor(cw) + 'px';
    canvas.style.height = Math.floor(ch) + 'px';
  }
  // The stage changes with the window, full screen, the key strip and the bases' panel.
  if (window.ResizeObserver) new ResizeObserver(fit).observe($('stage'));
  window.addEventListener('resize', fit);
  page.fit = fit;

  function toggleFullscreen() {
    if (document.fullscreenElement) { document.exitFullscreen().catch(function () {}); return; }
    var el = document.documentElement;
    if (el.requestFullscreen) el.requestFullscreen().catch(function () {});
  }

  var shots = 0;
  function screenshot() {
    canvas.toBlob(function (blob) {
      shots++;
      download(blob, PROGRAM + '-' + String(shots).padStart(4, '0') + '.png');
    }, 'image/png');
  }

  function download(blob, name) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }

  function button(id, action) {
    $(id).addEventListener('click', function (e) {
      e.currentTarget.blur();  // keys go back to the program
      action();
    });
  }
  button('fullscreen', toggleFullscreen);
  button('shot', screenshot);
  button('aspect', function () {
    square = !square;
    $('aspect').textContent = square ? 'Пропорции 4:3' : 'Квадратные точки';
    fit();
  });
  button('strip-toggle', function () { showStrip(strip.hidden); });
  button('again', restart);

  // ---- Loading and downloading bases ----

  var fileInput = $('base-file');
  var roundSelect = $('base-round');
  fileInput.addEventListener('change', function () {
    var file = fileInput.files[0];
    fileInput.value = '';
    fileInput.blur();
    if (!file) return;
    var m = /base([123])\.[a-z]+$/i.exec(file.name);
    if (m) roundSelect.value = m[1];
    file.arrayBuffer().then(function (buffer) {
      loadBase(file.name, new Uint8Array(buffer), { round: Number(roundSelect.value) });
    });
  });
  var setInput = $('set-file');
  setInput.addEventListener('change', function () {
    var file = setInput.files[0];
    setInput.value = '';
    setInput.blur();
    if (!file) return;
    file.arrayBuffer().then(function (buffer) { loadBase(file.name, new Uint8Array(buffer), { set: true }); });
  });

  // Checks a file the player chose with the base tool: `into` {round: N}, the base of that
  // round, or {set: true}, a set whose questions give their rounds, for all three bases. If it
  // holds no error, it is stored in place of those bases and the program starts again on it.
  // `done(accepted)` hears the outcome, which the report says in words.
  function loadBase(fileName, bytes, into, done) {
    say('base-report', 'Проверка файла…');
    loadQzb().then(function (module) {
      checkBase(module, fileName, bytes, into, done || function () {});
    }, function (e) {
      say('base-report', 'Файл не проверен: ' + e.message + '. Базы не изменены.');
      if (done) done(false);
    });
  }

  // The base tool's commands, called directly as the program's exports are.
  function qzbOf(module) {
    var withString = function (text, use) {
      var size = module.lengthBytesUTF8(text) + 1;
      var ptr = module._malloc(size);
      module.stringToUTF8(text, ptr, size);
      try { return use(ptr); } finally { module._free(ptr); }
    };
    return {
      run: function (args) {
        var status = withString(args.join('\n'), module._zorvo_qzb);
        return { status: status, output: module.UTF8ToString(module._zorvo_qzb_output()) };
      },
      errors: function (path, round) {
        return withString(path, function (ptr) { return module._zorvo_qzb_errors(ptr, round); });
      },
    };
  }

  // A folder of the base tool's file system, made empty.
  function emptyFolder(FS, dir) {
    try { FS.mkdir(dir); } catch (e) { /* there already */ }
    FS.readdir(dir).forEach(function (n) { if (n !== '.' && n !== '..') FS.unlink(dir + '/' + n); });
  }

  function checkBase(module, fileName, bytes, into, done) {
    var round = into.set ? 1 : into.round;
    var FS = module.FS;
    var target = 'base' + round + '.qzb';
    var shortName = fileName.replace(/^.*[\\/]/, '').replace(/[^\w.\-а-яёА-ЯЁ]/g, '_') || 'file';
    var ext = (/\.([a-z]+)$/i.exec(shortName) || [])[1];
    ext = ext ? ext.toLowerCase() : '';
    var tool = qzbOf(module);
    var qzb = tool.run;
    var report = [];
    var results = {};  // base name -> its bytes, for the bases the file makes
    var rounds = into.set ? [1, 2, 3] : [round];
    try {
      emptyFolder(FS, '/upload');
      FS.chdir('/upload');
      var text = ['tsv', 'tab', 'csv', 'json', 'txt', 'gift', 'xml'].indexOf(ext) >= 0;
      if (ext === 'qzb' && !into.set) {
        FS.writeFile(target, bytes);
      } else if (text) {
        var source = /^base[123]\.qzb$/.test(shortName) ? 'source.' + ext : shortName;
        FS.writeFile(source, bytes);
        // qzb makes a new base by linking it into place, which this file system cannot do;
        // over an existing file it renames, which it can.
        BASES.forEach(function (name) { FS.writeFile(name, new Uint8Array(0)); });
        // A set gives every question its round, and its three bases replace all three.
        var imported = into.set ? qzb(['import', source, '--set', '.']) : qzb(['import', source, '-o', target]);
        if (imported.output) report.push(imported.output.trim());
        if (imported.status !== 0) throw new Error('import');
      } else {
        report.push(shortName + (into.set
          ? ': это не набор вопросов: нужна таблица .tsv, .csv, .json, .txt со столбцом тура или файл Moodle .gift.'
          : ': это не база вопросов: нужен файл .qzb, таблица .tsv, .csv, .json, .txt или файл Moodle .gift ' +
            '(такой, какой принимает qzb import).'));
        throw new Error('format');
      }
      var names = rounds.map(function (r) { return 'base' + r + '.qzb'; });
      var checked = qzb(['check'].concat(names));
      if (checked.output) report.push(checked.output.trim());
      rounds.forEach(function (r, i) {
        var errors = tool.errors(names[i], r);
        if (errors === 0) results[names[i]] = FS.readFile(names[i]);
      });
      if (Object.keys(results).length !== names.length) results = {};
    } catch (e) {
      if (e.message !== 'import' && e.message !== 'format') report.push(String(e));
      results = {};
    }
    var taken = Object.keys(results);
    var what = rounds.length === 1 ? 'база ' + target : 'базы ' + taken.join(', ');
    if (taken.length === 0) {
      report.push(rounds.length === 1 ? 'Файл не принят, база ' + target + ' не изменилась.'
                                      : 'Файл не принят, базы не изменились.');
      say('base-report', report.join('\n'));
      done(false);
      return;
    }
    var changes = {};
    taken.forEach(function (name) { changes[name] = { bytes: results[name] }; });
    changeStored(changes, function () {
      report.push(rounds.length === 1 ? 'Файл принят: теперь это база ' + target + '. Программа запущена заново.'
                                      : 'Файл принят: это набор из трёх туров, теперь это ' + what +
                                        '. Программа запущена заново.');
      say('base-report', report.join('\n'));
      done(true);
    }, function (reason) {
      report.push('Файл проверен и принят, но не сохранён в браузере: ' + reason + '. ' +
                  (rounds.length === 1 ? 'База ' + target + ' осталась прежней.' : 'Базы остались прежними.'));
      say('base-report', report.join('\n'));
      done(false);
    });
  }

  // The bases as they are now: while a program runs (or has ended), the bytes it holds, with
  // or without its unsaved changes; before that, the stored copy or the sample. Each says
  // which copy it is.
  function currentBases() {
    var sample = samples().catch(function () { return {}; });
    return Promise.all([readStored(), sample]).then(function (both) {
      var stored = both[0], sample = both[1];
      var module = run && run.module;
      return BASES.map(function (name) {
        var held = null;
        if (module) {
          try { held = module.FS.readFile('/bases/' + name); } catch (e) { held = null; }
        }
        if (held) {
          var k = run.known[name];
          var same = k && k.bytes && k.bytes.length === held.length &&
                     k.bytes.every(function (b, j) { return b === held[j]; });
          var what = !same ? 'то, что сейчас в программе, с изменениями, которые в браузере не сохранены'
                   : k.version > 0 ? 'то, что сейчас в программе; она же сохранена в браузере'
                   : 'образцовая база, как она сейчас в программе';
          return { name: name, bytes: held, what: what };
        }
        if (stored[name]) return { name: name, bytes: new Uint8Array(stored[name].bytes), what: 'копия, сохранённая в браузере' };
        return { name: name, bytes: sample[name] || null, what: 'образцовая база' };
      });
    });
  }

  BASES.forEach(function (name, i) {
    button('get-' + (i + 1), function () {
      currentBases().then(function (bases) {
        var b = bases[i];
        if (!b.bytes) return;
        download(new Blob([b.bytes], { type: 'application/octet-stream' }), b.name);
        say('base-report', 'Скачан файл ' + b.name + ': ' + b.what + '.');
      });
    });
  });
  // The three bases as one file with a round column (qzb export --set), as a spreadsheet or a
  // teacher's site takes it; the bytes are what the program holds now.
  function downloadSet() {
    return Promise.all([loadQzb(), currentBases()]).then(function (got) {
      var module = got[0], bases = got[1], FS = module.FS;
      emptyFolder(FS, '/export');
      bases.forEach(function (b) { if (b.bytes) FS.writeFile('/export/' + b.name, b.bytes); });
      var made = qzbOf(module).run(['export', '--set', '/export', '-o', '/export/set.tsv']);
      if (made.status !== 0) {
        say('base-report', (made.output ? made.output.trim() + '\n' : '') + 'Набор не скачан.');
        return false;
      }
      download(new Blob([FS.readFile('/export/set.tsv')], { type: 'text/tab-separated-values' }), 'set.tsv');
      say('base-report', 'Скачан набор set.tsv: три тура в одной таблице со столбцом round, как они сейчас в ' +
          'программе. Его можно открыть в электронной таблице и загрузить снова как набор.');
      return true;
    }, function (e) {
      say('base-report', 'Набор не скачан: ' + e.message + '.');
      return false;
    });
  }
  button('get-set', downloadSet);

  // A new set from nothing: three empty bases, after the offer to keep the current ones.
  button('new-set', function () {
    if (!confirm('Начать новый набор из трёх пустых баз? Нынешние вопросы в этом браузере будут ' +
                 'заменены.')) return;
    var keep = confirm('Скачать сначала нынешний набор одним файлом, чтобы его не потерять?');
    (keep ? downloadSet() : Promise.resolve(true)).then(function () {
      var changes = {};
      BASES.forEach(function (name) { changes[name] = { bytes: new Uint8Array(0) }; });
      changeStored(changes, function () {
        say('base-report', 'Новый набор: три пустые базы. Добавьте вопросы в редакторе (basedit.html) ' +
            'или загрузите набор из таблицы; игре нужно не меньше 6 вопросов в каждом туре.');
      }, function (reason) {
        say('base-report', 'Новый набор не сохранён в браузере: ' + reason + '. Базы остались прежними.');
      });
    });
  });

  // zorvo.html?set=URL (basedit.html too): the set at that address, as a loaded set file is,
  // so a teacher can put one file on a site and hand out the link. Bases of the player's own
  // are replaced only after asking.
  function loadSetFromLink(url) {
    var name = decodeURIComponent((url.split(/[?#]/)[0].split('/').pop() || 'set.tsv'));
    say('base-report', 'Загрузка набора по ссылке…');
    fetch(url, { credentials: 'omit' }).then(function (response) {
      if (!response.ok) throw new Error('сервер ответил ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      return readStored().then(function (stored) {
        if (Object.keys(stored).length && !confirm('Ссылка даёт набор вопросов ' + name + '. Заменить им базы, ' +
                                                   'сохранённые в этом браузере?')) {
          say('base-report', 'Набор по ссылке не загружен: базы остались прежними.');
          return;
        }
        loadBase(name, new Uint8Array(buffer), { set: true }, function (accepted) {
          if (!accepted) say('notice', 'Набор по ссылке не принят (причины в «Базах вопросов»): играем на прежних базах.');
          if (!accepted) $('bases').open = true;
        });
      });
    }).catch(function (e) {
      say('notice', 'Набор по ссылке не загрузился: ' + e.message + '. Играем на прежних базах.');
    });
  }
  if (params.has('set')) loadSetFromLink(params.get('set'));

  button('samples', function () {
    if (!confirm('Вернуть образцовые базы? Вопросы, добавленные в этом браузере, и загруженные ' +
                 'базы будут удалены (скачайте их сначала, если они нужны).')) return;
    var changes = {};
    BASES.forEach(function (name) { changes[name] = { bytes: null }; });
    changeStored(changes, function () { say('base-report', 'Образцовые базы возвращены.'); });
  });

  fit();
  if (touchFirst) showStrip(true);
  startRun();
})();
