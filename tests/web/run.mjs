// The browser tests of the pages in build-web/: headless Chromium (Debian's, driven by
// playwright-core), the pages served on 127.0.0.1, one browser for every test and a fresh
// browser context (fresh storage) for each. Frames are compared pixel for pixel with
// zorvo-replay's png frames for the same keys on the same virtual clock.
//
// usage: node run.mjs --pages build-web --replay build/zorvo-replay [--only NAME]
// Prints one line per test and then "N passed, N failed"; exits 1 if any failed.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const root = path.resolve(here, '../..');
const pagesDir = path.resolve(root, option('--pages', 'build-web'));
const replay = path.resolve(root, option('--replay', 'build/zorvo-replay'));
const nativeBuild = path.dirname(replay);
const qzb = path.join(nativeBuild, 'qzb');
const samples = path.join(nativeBuild, 'data');
const only = option('--only', null);
const CLOCK = 43200;

// ---- The static server ----

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
// Serves `dir` on 127.0.0.1; resolves to {server, base}.
async function staticServer(dir) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}
const { server, base } = await staticServer(pagesDir);

// ---- Helpers ----

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'zorvo-web-'));
}

// A folder with the sample bases, as the page starts with them.
function samplesDir() {
  const dir = tempDir();
  for (const n of [1, 2, 3]) fs.copyFileSync(path.join(samples, `base${n}.qzb`), path.join(dir, `base${n}.qzb`));
  return dir;
}

// zorvo-replay's frame after `script`, run in `dir` (the sample bases by default).
function replayFrame(script, { editor = false, dir = samplesDir(), clock = CLOCK } = {}) {
  const png = path.join(dir, 'frame.png');
  const scriptFile = path.join(dir, 'test.script');
  fs.writeFileSync(scriptFile, script + '\npng ' + png + '\n');
  const run = spawnSync(replay, [...(editor ? ['--editor'] : []), '--clock', String(clock), scriptFile],
    { cwd: dir, encoding: 'utf8' });
  if (!fs.existsSync(png)) throw new Error('zorvo-replay made no frame: ' + run.stderr);
  const bytes = fs.readFileSync(png);
  fs.unlinkSync(png);
  return bytes.toString('base64');
}

async function open(context, file, { clock = CLOCK, wait = true, site = base } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`  page error (${file}): ${e.message}`));
  const query = clock === null ? '' : `?clock=${clock}`;
  await page.goto(file.startsWith('file:') ? file + query : site + file + query);
  if (wait) await settle(page);
  return page;
}

// Waits until the program waits for a key with nothing queued, or has ended.
async function settle(page) {
  await page.waitForFunction(() => window.zorvoPage && window.zorvoPage.idle(), null, { timeout: 15000 });
}

async function script(page, text) {
  await page.evaluate((t) => window.zorvoPage.script(t), text);
  await settle(page);
}

// The number of canvas pixels that differ from the PNG frame.
async function frameDiff(page, pngBase64) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 640;
    c.height = 350;
    const x = c.getContext('2d');
    x.drawImage(img, 0, 0);
    const want = x.getImageData(0, 0, 640, 350).data;
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 350).data;
    let diff = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) ++diff;
    }
    return diff;
  }, pngBase64);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function sameFrame(page, pngBase64, what) {
  const diff = await frameDiff(page, pngBase64);
  check(diff === 0, `${what}: ${diff} pixels differ from zorvo-replay's frame`);
}

// A real key press with a Russian layout's key and text (what the browser reports for the
// key that carries the Latin letter `code` under that layout).
async function russianKey(page, cdp, ch, code) {
  const vk = code.startsWith('Key') ? code.charCodeAt(3) : 0;
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, text: ch, unmodifiedText: ch,
    windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code, windowsVirtualKeyCode: vk,
    nativeVirtualKeyCode: vk });
}
// The keys of the standard Russian layout, by the Latin letter on the same key.
const RUSSIAN = { q: 'й', w: 'ц', e: 'у', r: 'к', t: 'е', y: 'н', u: 'г', i: 'ш', o: 'щ', p: 'з', a: 'ф', s: 'ы',
  d: 'в', f: 'а', g: 'п', h: 'р', j: 'о', k: 'л', l: 'д', z: 'я', x: 'ч', c: 'с', v: 'м', b: 'и', n: 'т', m: 'ь' };
const RUSSIAN_PUNCTUATION = { 'ж': 'Semicolon', 'э': 'Quote', 'х': 'BracketLeft', 'ъ': 'BracketRight', 'б': 'Comma',
  'ю': 'Period', 'ё': 'Backquote' };
const LATIN_OF = Object.fromEntries(Object.entries(RUSSIAN).map(([l, r]) => [r, l]));
async function typeRussian(page, cdp, text) {
  for (const ch of text) {
    if (LATIN_OF[ch]) await russianKey(page, cdp, ch, 'Key' + LATIN_OF[ch].toUpperCase());
    else if (RUSSIAN_PUNCTUATION[ch]) await russianKey(page, cdp, ch, RUSSIAN_PUNCTUATION[ch]);
    else if (ch === ' ') await page.keyboard.press('Space');
    else throw new Error('no key for ' + ch);
  }
}

async function storedBases(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open('zorvo', 1);
    req.onupgradeneeded = () => req.result.createObjectStore('bases');
    req.onsuccess = () => {
      const tx = req.result.transaction('bases', 'readonly');
      const out = {};
      const cursor = tx.objectStore('bases').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        out[c.key] = Array.from(new Uint8Array(c.value.bytes));
        c.continue();
      };
      tx.oncomplete = () => { req.result.close(); resolve(out); };
      tx.onerror = () => reject(tx.error);
    };
    req.onerror = () => reject(req.error);
  }));
}

// Stores a base as a page would have left it (for the start-up error screens).
async function storeBase(page, name, bytes) {
  await page.evaluate(([n, b]) => new Promise((resolve, reject) => {
    const req = indexedDB.open('zorvo', 1);
    req.onupgradeneeded = () => req.result.createObjectStore('bases');
    req.onsuccess = () => {
      const tx = req.result.transaction('bases', 'readwrite');
      tx.objectStore('bases').put({ bytes: new Uint8Array(b), version: 1, saved: Date.now() }, n);
      tx.oncomplete = () => { req.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [name, Array.from(bytes)]);
}

const cp866 = (text) => {
  const out = [];
  for (const ch of text) {
    const u = ch.codePointAt(0);
    if (u < 0x80) out.push(u);
    else if (u >= 0x410 && u <= 0x43f) out.push(0x80 + u - 0x410);
    else if (u >= 0x440 && u <= 0x44f) out.push(0xe0 + u - 0x440);
    else throw new Error('not in the test table: ' + ch);
  }
  return out;
};
const contains = (hay, needle) => {
  outer: for (let i = 0; i + needle.length <= hay.length; ++i) {
    for (let j = 0; j < needle.length; ++j) if (hay[i + j] !== needle[j]) continue outer;
    return true;
  }
  return false;
};

// The editor's keys from its main menu to an appended question of round 1, and the key
// script of the same for zorvo-replay.
function appendScript(question) {
  return ['key Enter', 'key Enter', 'key Enter', `type ${question}`, 'key Enter', 'type Один', 'key Enter',
    'type Два', 'key Enter', 'type Три', 'key Enter', 'type Четыре', 'key Enter', 'key Enter', 'key Enter'].join('\n');
}
// From the editor menu back to the main menu, then its last item: the editor ends.
const leaveEditor = 'key Down\nkey Down\nkey Enter\nkey Enter';

// ---- The tests ----

const tests = [];
const test = (name, fn, { ownContext = false } = {}) => tests.push({ name, fn, ownContext });

test('game screens equal zorvo-replay frames: loading, rules, first question, telephone', async (ctx) => {
  const page = await open(ctx, 'zorvo.html');
  await sameFrame(page, replayFrame(''), 'loading screen');
  await script(page, 'key x');
  await sameFrame(page, replayFrame('key x'), 'rules screen');
  await script(page, 'key x');
  await sameFrame(page, replayFrame('key x\nkey x'), 'first question');
  await script(page, 'key w\nwait 1\ntype 51');
  await sameFrame(page, replayFrame('key x\nkey x\nkey w\nwait 1\ntype 51'), 'telephone');
});

test('editor screens equal zorvo-replay frames: main menu and wizard', async (ctx) => {
  const page = await open(ctx, 'basedit.html');
  await sameFrame(page, replayFrame('', { editor: true }), 'main menu');
  const keys = 'key Enter\nkey Enter\nkey Enter\ntype Сколько будет 2+2?';
  await script(page, keys);
  await sameFrame(page, replayFrame(keys, { editor: true }), 'wizard');
});

test('keys: physical command keys answer a question under Russian layouts', async (ctx) => {
  // The key of A types ф under the standard Russian layout and а under a phonetic one.
  for (const ch of ['ф', 'а']) {
    const page = await open(ctx, 'zorvo.html');
    const cdp = await ctx.newCDPSession(page);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await settle(page);
    const question = replayFrame('key x\nkey x');
    await sameFrame(page, question, 'first question');
    await russianKey(page, cdp, ch, 'KeyA');
    await settle(page);
    check(await frameDiff(page, question) > 0, `${ch} on the key of a changed nothing`);
    await sameFrame(page, replayFrame('key x\nkey x\nkey a'), `after ${ch} on the key of a`);
    await page.close();
  }
});

test('keys: Cyrillic typed under a Russian layout lands in the base as code page 866', async (ctx) => {
  const page = await open(ctx, 'basedit.html');
  const cdp = await ctx.newCDPSession(page);
  for (const k of ['Enter', 'Enter', 'Enter']) await page.keyboard.press(k);
  const fields = ['где живёт кит', 'в море', 'в лесу', 'в поле', 'в реке'];
  for (const f of fields) {
    await typeRussian(page, cdp, f);
    await page.keyboard.press('Enter');
  }
  await page.keyboard.press('Enter');  // answer A
  await page.keyboard.press('Enter');  // round 1
  await settle(page);
  const stored = await storedBases(page);
  check(stored['base1.qzb'], 'base1.qzb was not stored');
  const want = [...cp866('где жив'), 0xf1, ...cp866('т кит\r\nв море\r\nв лесу\r\nв поле\r\nв реке\r\na')];
  check(contains(stored['base1.qzb'], want), 'the appended record is not in base1.qzb as code page 866');
  check(!stored['base2.qzb'] && !stored['base3.qzb'], 'bases the editor did not change were stored');
});

test('keys: arrows and F-keys arrive as extended keys; Ctrl combinations stay the browser\'s', async (ctx) => {
  const page = await open(ctx, 'basedit.html');
  await page.keyboard.press('ArrowDown');
  await settle(page);
  await sameFrame(page, replayFrame('key Down', { editor: true }), 'main menu after Down');
  await page.keyboard.press('ArrowUp');
  for (const k of ['Enter', 'Enter', 'Enter']) await page.keyboard.press(k);
  await page.keyboard.type('ab');
  for (const k of ['F1', 'F5', 'F10', 'F12', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'ArrowLeft']) {
    await page.keyboard.press(k);
  }
  await page.keyboard.type('c');
  await settle(page);
  const keys = 'key Up\nkey Enter\nkey Enter\nkey Enter\ntype ab\nkey F1\nkey F5\nkey F10\nkey F12\nkey Home\n' +
    'key End\nkey PgUp\nkey PgDn\nkey Ins\nkey Del\nkey Left\ntype c';
  await sameFrame(page, replayFrame('key Down\n' + keys, { editor: true }), 'wizard after the extended keys');
  await page.evaluate(() => {
    window.zorvoSeen = {};
    window.addEventListener('keydown', (e) => { window.zorvoSeen[(e.ctrlKey ? 'Ctrl+' : '') + e.key] = e.defaultPrevented; });
  });
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Control+a');
  const seen = await page.evaluate(() => window.zorvoSeen);
  check(seen.ArrowDown === true, 'the page let the browser handle ArrowDown too');
  check(seen['Ctrl+a'] === false, 'the page took Ctrl+A from the browser');
  check(await page.evaluate(() => window.scrollY) === 0, 'the page scrolled');
});

test('persistence: an appended question survives a reload', async (ctx) => {
  const page = await open(ctx, 'basedit.html');
  await script(page, appendScript('Вопрос после перезагрузки?'));
  await page.reload();
  await settle(page);
  await script(page, 'key Enter');
  const dir = samplesDir();
  replayFrame(appendScript('Вопрос после перезагрузки?'), { editor: true, dir });
  await sameFrame(page, replayFrame('key Enter', { editor: true, dir }), 'loading summary after the reload');
});

test('persistence: two tabs never lose each other\'s append', async (ctx) => {
  const first = await open(ctx, 'basedit.html');
  await script(first, appendScript('Из первой вкладки?'));
  const second = await open(ctx, 'basedit.html', { wait: false });
  await second.waitForFunction(() => window.zorvoPage.state === 'waiting');
  const notice = await second.textContent('#notice');
  check(/другой вкладке/.test(notice), 'the waiting tab does not say why it waits: ' + notice);
  await script(first, leaveEditor);
  check(await first.evaluate(() => window.zorvoPage.status) === 0, 'the first editor did not end');
  await settle(second);
  await script(second, appendScript('Из второй вкладки?'));
  await second.close();  // closing the tab lets the bases go as well
  const third = await open(ctx, 'basedit.html');
  const stored = await storedBases(third);
  check(contains(stored['base1.qzb'], cp866('Из первой вкладки?')), 'the first tab\'s question is lost');
  check(contains(stored['base1.qzb'], cp866('Из второй вкладки?')), 'the second tab\'s question is lost');
  const dir = samplesDir();
  replayFrame(appendScript('Из первой вкладки?') + '\n' + leaveEditor, { editor: true, dir });
  replayFrame(appendScript('Из второй вкладки?'), { editor: true, dir });
  await script(third, 'key Enter');
  await sameFrame(third, replayFrame('key Enter', { editor: true, dir }), 'the counts after both appends');
});

test('persistence: a changed question is stored and survives a reload', async (ctx) => {
  // Question 2 of round 1 changed, its answers and letter kept (as the editor's golden script).
  const change = 'key Enter\nkey Enter\nkey Down\nkey Enter\nkey Enter\nkey Up\nkey Enter\nkey Backspace\n' +
    'type 2 изменен\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter';
  const page = await open(ctx, 'basedit.html');
  await script(page, change);
  const dir = samplesDir();
  await sameFrame(page, replayFrame(change, { editor: true, dir }), 'after the change');
  const stored = await storedBases(page);
  check(stored['base1.qzb'] && Buffer.from(stored['base1.qzb']).equals(fs.readFileSync(path.join(dir, 'base1.qzb'))),
    'the stored base1.qzb is not the base zorvo-replay wrote');
  await page.reload();
  await settle(page);
  const browse = 'key Enter\nkey Enter\nkey Down\nkey Enter\nkey Enter\nkey Up';
  await script(page, browse);
  await sameFrame(page, replayFrame(browse, { editor: true, dir }), 'the changed question after a reload');
});

function userBaseDir() {
  const dir = samplesDir();
  const lines = ['question\ta\tb\tc\td\tcorrect'];
  for (let i = 1; i <= 6; ++i) lines.push(`Свой вопрос номер ${i}?\tПервый\tВторой\tТретий\tЧетвёртый\t${'abcd'[i % 4]}`);
  fs.writeFileSync(path.join(dir, 'base1.tsv'), lines.join('\n') + '\n');
  execFileSync(qzb, ['import', 'base1.tsv', '-o', 'base1.qzb'], { cwd: dir });
  return dir;
}

test('loading bases: a user base (qzb, or TSV for qzb import) is played', async (ctx) => {
  const dir = userBaseDir();
  for (const file of ['base1.qzb', 'base1.tsv']) {
    const page = await open(ctx, 'zorvo.html');
    await page.setInputFiles('#base-file', path.join(dir, file));
    await page.waitForFunction(() => /Файл принят/.test(document.getElementById('base-report').textContent));
    await settle(page);
    await script(page, 'key x\nkey x');
    await sameFrame(page, replayFrame('key x\nkey x', { dir }), `first question of the loaded ${file}`);
    await page.close();
  }
});

test('loading bases: an invalid file is refused with qzb check\'s message and changes nothing', async (ctx) => {
  const dir = samplesDir();
  const damaged = Buffer.concat([fs.readFileSync(path.join(dir, 'base2.qzb')), Buffer.from('\r\nНедописанный вопрос')]);
  fs.writeFileSync(path.join(dir, 'base2.qzb'), damaged);
  // The page's messages are Russian: the native qzb's, under LANGUAGE=ru, are the same.
  const russian = { ...process.env, LANG: 'C.UTF-8', LANGUAGE: 'ru' };
  delete russian.LC_ALL;
  delete russian.LC_MESSAGES;
  const expected = spawnSync(qzb, ['check', 'base2.qzb'], { cwd: dir, encoding: 'utf8', env: russian });
  const page = await open(ctx, 'zorvo.html');
  await page.setInputFiles('#base-file', path.join(dir, 'base2.qzb'));
  await page.waitForFunction(() => /не принят/.test(document.getElementById('base-report').textContent));
  const report = await page.textContent('#base-report');
  const firstError = (expected.stdout + expected.stderr).split('\n').find((l) => /(error|ошибка):/.test(l));
  check(firstError && report.includes(firstError), 'the report lacks qzb check\'s error:\n' + report);
  check(/ошибка:/.test(firstError), 'qzb check\'s error on the page is not in Russian: ' + firstError);
  check(Object.keys(await storedBases(page)).length === 0, 'something was stored');
  await sameFrame(page, replayFrame(''), 'the game goes on as before');
});

// Makes every later IndexedDB write of the page fail: the browser aborts the transaction
// without an error, as it may when the storage is full or taken away.
async function refuseStorage(page) {
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = function () { this.transaction.abort(); return {}; };
  });
}

// Clicks one of the bases panel's buttons and returns the bytes of the file it downloads.
async function downloaded(page, id) {
  const [dl] = await Promise.all([page.waitForEvent('download'),
    page.evaluate((i) => document.getElementById(i).click(), id)]);
  return fs.readFileSync(await dl.path());
}

test('bases safety: when the browser refuses to store, «Скачать» gives what the program holds', async (ctx) => {
  const page = await open(ctx, 'basedit.html');
  await refuseStorage(page);
  await script(page, appendScript('Вопрос, которому не хватило места?'));
  await page.waitForFunction(() => /Не удалось сохранить/.test(document.getElementById('notice').textContent));
  const notice = await page.textContent('#notice');
  check(/браузер прервал запись в хранилище/.test(notice), 'the notice does not name the abort: ' + notice);
  check(!/null/.test(notice), 'the notice gives «null» as the reason: ' + notice);
  const bytes = await downloaded(page, 'get-1');
  check(contains([...bytes], cp866('Вопрос, которому не хватило места?')), 'the download lacks the appended question');
  const report = await page.textContent('#base-report');
  check(/не сохранены/.test(report), 'the download does not say which copy it is: ' + report);
});

test('bases safety: an accepted file that cannot be stored says so, and the game goes on', async (ctx) => {
  const dir = userBaseDir();
  const page = await open(ctx, 'zorvo.html');
  await refuseStorage(page);
  await page.setInputFiles('#base-file', path.join(dir, 'base1.tsv'));
  await page.waitForFunction(() => /не сохранён/.test(document.getElementById('base-report').textContent));
  const report = await page.textContent('#base-report');
  check(/проверен и принят, но не сохранён в браузере: браузер прервал запись в хранилище/.test(report),
    'the report does not finish with the reason: ' + report);
  await settle(page);
  await script(page, 'key x\nkey x');
  await sameFrame(page, replayFrame('key x\nkey x'), 'the game goes on on the samples');
});

test('bases safety: a damaged stored record is named, kept as a file or replaced by the sample', async (ctx) => {
  for (const raw of ['не запись', { version: 3 }]) {
    const page = await open(ctx, 'basedit.html');
    await page.evaluate((value) => new Promise((resolve, reject) => {
      const req = indexedDB.open('zorvo', 1);
      req.onsuccess = () => {
        const tx = req.result.transaction('bases', 'readwrite');
        tx.objectStore('bases').put(value, 'base1.qzb');
        tx.oncomplete = () => { req.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }), raw);
    await page.reload();
    await page.waitForFunction(() => window.zorvoPage.state === 'damaged');
    const notice = await page.textContent('#notice');
    check(/base1\.qzb не читается/.test(notice), 'the damaged record is not named: ' + notice);
    const [dl] = await Promise.all([page.waitForEvent('download'), page.click('text=Скачать запись base1.qzb')]);
    const copy = fs.readFileSync(await dl.path(), 'utf8');
    check(copy.includes(typeof raw === 'string' ? raw : '"version"'), 'the kept copy is not the record: ' + copy);
    await page.click('text=Взять образцовую base1.qzb');
    await settle(page);
    await sameFrame(page, replayFrame('', { editor: true }), 'the editor starts on the sample');
    check(!(await storedBases(page))['base1.qzb'], 'the damaged record is still stored');
    await page.close();
  }
});

// A set of three rounds as one TSV file with a round column (`perRound` questions a round),
// and the folder of the three bases native qzb makes of it.
function setFile(perRound = 6) {
  const dir = samplesDir();
  const lines = ['question\ta\tb\tc\td\tcorrect\tround'];
  for (const round of [1, 2, 3]) {
    const count = round === 3 ? perRound : 6;
    for (let i = 1; i <= count; ++i) {
      lines.push(`Вопрос ${i} тура ${round}?\tПервый\tВторой\tТретий\tЧетвёртый\t${'abcd'[i % 4]}\t${round}`);
    }
  }
  fs.writeFileSync(path.join(dir, 'set.tsv'), lines.join('\n') + '\n');
  const made = spawnSync(qzb, ['import', 'set.tsv', '--set', '.'], { cwd: dir, encoding: 'utf8' });
  return { dir, file: path.join(dir, 'set.tsv'), accepted: made.status === 0 };
}

test('sets: a set file replaces the three bases, is played, and downloads as one file again', async (ctx) => {
  const set = setFile();
  check(set.accepted, 'native qzb refused the test set');
  const page = await open(ctx, 'zorvo.html');
  await page.setInputFiles('#set-file', set.file);
  await page.waitForFunction(() => /Файл принят: это набор/.test(document.getElementById('base-report').textContent));
  await settle(page);
  await sameFrame(page, replayFrame('', { dir: set.dir }), 'the loading summary of the set');
  await script(page, 'key x\nkey x');
  await sameFrame(page, replayFrame('key x\nkey x', { dir: set.dir }), 'a question of the set');
  const stored = await storedBases(page);
  for (const n of [1, 2, 3]) {
    check(Buffer.from(stored[`base${n}.qzb`]).equals(fs.readFileSync(path.join(set.dir, `base${n}.qzb`))),
      `base${n}.qzb is not the base native qzb made of the set`);
  }
  const again = await downloaded(page, 'get-set');
  const want = spawnSync(qzb, ['export', '--set', set.dir, '-o', path.join(set.dir, 'again.tsv')], { encoding: 'utf8' });
  check(want.status === 0, 'native export --set failed');
  check(again.equals(fs.readFileSync(path.join(set.dir, 'again.tsv'))), 'the downloaded set is not export --set\'s');
});

test('sets: a set from a link (?set=URL) is loaded; a refused one changes nothing', async (ctx) => {
  const good = setFile();
  const bad = setFile(5);  // five questions in round 3: the game would not start
  fs.copyFileSync(good.file, path.join(pagesDir, 'test-set.tsv'));
  fs.copyFileSync(bad.file, path.join(pagesDir, 'test-bad-set.tsv'));
  try {
    const page = await ctx.newPage();
    await page.goto(base + 'zorvo.html?clock=' + CLOCK + '&set=test-set.tsv');
    await page.waitForFunction(() => /Файл принят: это набор/.test(document.getElementById('base-report').textContent));
    await settle(page);
    await sameFrame(page, replayFrame('', { dir: good.dir }), 'the loading summary of the linked set');
    await page.close();
    const refused = await ctx.newPage();
    refused.on('dialog', (d) => d.accept());  // the bases the first link stored are replaced only after asking
    await refused.goto(base + 'zorvo.html?clock=' + CLOCK + '&set=test-bad-set.tsv');
    await refused.waitForFunction(() => /не принят/.test(document.getElementById('notice').textContent));
    const report = await refused.textContent('#base-report');
    check(/не изменились/.test(report), 'the report does not say nothing changed: ' + report);
    const stored = await storedBases(refused);
    check(Buffer.from(stored['base3.qzb']).equals(fs.readFileSync(path.join(good.dir, 'base3.qzb'))),
      'the refused set changed base3.qzb');
  } finally {
    fs.rmSync(path.join(pagesDir, 'test-set.tsv'), { force: true });
    fs.rmSync(path.join(pagesDir, 'test-bad-set.tsv'), { force: true });
  }
});

test('sets: «Новый набор» makes three empty bases, after offering to keep the current set', async (ctx) => {
  const page = await open(ctx, 'basedit.html');
  const asked = [];
  page.on('dialog', (d) => { asked.push(d.message()); d.accept(); });
  const [dl] = await Promise.all([page.waitForEvent('download'), page.evaluate(() => document.getElementById('new-set').click())]);
  check(dl.suggestedFilename() === 'set.tsv', 'the current set was not offered for download first');
  await page.waitForFunction(() => /Новый набор: три пустые базы/.test(document.getElementById('base-report').textContent));
  await settle(page);
  check(asked.length === 2, 'expected two questions before a new set, got ' + asked.length);
  const stored = await storedBases(page);
  for (const n of [1, 2, 3]) check(stored[`base${n}.qzb`] && stored[`base${n}.qzb`].length === 0, `base${n}.qzb is not empty`);
  const dir = tempDir();
  for (const n of [1, 2, 3]) fs.writeFileSync(path.join(dir, `base${n}.qzb`), '');
  await script(page, 'key Enter');
  await sameFrame(page, replayFrame('key Enter', { editor: true, dir }), 'the editor\'s counts of the new set');
});

test('ends: both error exits end with the page\'s message', async (ctx) => {
  const cases = [
    { what: 'damaged base1', bytes: Buffer.from('Вопрос без ответов'), status: 1 },
    { what: 'empty base2', name: 'base2.qzb', bytes: Buffer.alloc(0), status: 0 },
  ];
  for (const c of cases) {
    const page = await open(ctx, 'zorvo.html');
    const name = c.name || 'base1.qzb';
    await storeBase(page, name, c.bytes);
    await page.reload();
    await settle(page);
    const dir = samplesDir();
    fs.writeFileSync(path.join(dir, name), c.bytes);
    await sameFrame(page, replayFrame('', { dir }), c.what + ': error screen');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.zorvoPage.state === 'ended');
    check(await page.evaluate(() => window.zorvoPage.status) === c.status, c.what + ': wrong status');
    check(await page.isVisible('#ended'), c.what + ': no end message');
    const text = await page.textContent('#ended-text');
    check(c.status === 0 ? /завершена/.test(text) : /ошибки/.test(text), c.what + ': message ' + text);
    await page.click('#again');
    await settle(page);
    await sameFrame(page, replayFrame('', { dir }), c.what + ': started again');
    await storeBase(page, name, fs.readFileSync(path.join(samples, name)));
    await page.close();
  }
});

test('phones: the on-screen key strip answers a question and dials the telephone', async (browser) => {
  const ctx = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 412, height: 860 } });
  try {
    const page = await open(ctx, 'zorvo.html');
    check(await page.isVisible('#strip'), 'no key strip on a touch screen');
    const tap = async (key) => { await page.tap(`#strip button[data-key="${key}"]`); };
    await tap('Enter');
    await tap('Enter');
    await tap('w');
    for (const d of '517093') await tap(d);
    await tap('Enter');
    await settle(page);
    await sameFrame(page, replayFrame('key x\nkey x\nkey w\ntype 517093\nkey Enter'), 'after dialling');
    await tap('b');
    await settle(page);
    await sameFrame(page, replayFrame('key x\nkey x\nkey w\ntype 517093\nkey Enter\nkey b'), 'after answering');
    const box = await page.locator('#screen').boundingBox();
    check(box.width <= 412 && box.height > 100, 'the picture does not fit the phone: ' + JSON.stringify(box));
    await page.setViewportSize({ width: 860, height: 412 });
    await page.waitForTimeout(100);
    const turned = await page.locator('#screen').boundingBox();
    check(turned.x >= 0 && turned.y >= 0 && turned.x + turned.width <= 860 && turned.y + turned.height <= 412,
      'the picture does not fit the turned phone: ' + JSON.stringify(turned));
  } finally {
    await ctx.close();
  }
}, { ownContext: true });

test('picture: one canvas pixel a frame pixel, 4:3, the screenshot button saves the exact frame, Alt+Enter', async (ctx) => {
  const page = await open(ctx, 'zorvo.html');
  await script(page, 'key x\nkey x');
  const shape = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, ratio: r.width / r.height, rendering: getComputedStyle(c).imageRendering };
  });
  check(shape.w === 640 && shape.h === 350, 'the canvas is not 640x350: ' + JSON.stringify(shape));
  check(Math.abs(shape.ratio - 4 / 3) < 0.01, 'the picture is not 4:3: ' + shape.ratio);
  check(shape.rendering === 'pixelated', 'the picture is smoothed: ' + shape.rendering);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#shot')]);
  check(download.suggestedFilename() === 'zorvo-0001.png', 'screenshot named ' + download.suggestedFilename());
  const saved = fs.readFileSync(await download.path()).toString('base64');
  const frame = replayFrame('key x\nkey x');
  await sameFrame(page, frame, 'the screen');
  const diff = await page.evaluate(async ([a, b]) => {
    const pixels = async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      c.getContext('2d').drawImage(img, 0, 0);
      return { w: img.width, h: img.height, data: c.getContext('2d').getImageData(0, 0, img.width, img.height).data };
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.w !== y.w || x.h !== y.h) return -1;
    let d = 0;
    for (let i = 0; i < x.data.length; ++i) if (x.data[i] !== y.data[i]) ++d;
    return d;
  }, [saved, frame]);
  check(diff === 0, `the saved PNG differs from zorvo-replay's frame (${diff})`);
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
  await settle(page);
  await sameFrame(page, frame, 'the program did not see Alt+Enter');
});

test('single file: runs from file:// copied alone', async (ctx) => {
  const dir = tempDir();
  fs.copyFileSync(path.join(pagesDir, 'single', 'zorvo.html'), path.join(dir, 'zorvo.html'));
  const page = await open(ctx, 'file://' + path.join(dir, 'zorvo.html'));
  await script(page, 'key x\nkey x');
  await sameFrame(page, replayFrame('key x\nkey x'), 'first question from file://');
});

test('idle: CPU over 20 s on the question screen within 1.5x of about:blank', async (ctx) => {
  const page = await open(ctx, 'zorvo.html', { clock: null });
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await settle(page);
  const blank = await ctx.newPage();
  await blank.goto('about:blank');
  const sessions = [await ctx.newCDPSession(page), await ctx.newCDPSession(blank)];
  const cpu = async (s) => {
    const { metrics } = await s.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  for (const s of sessions) await s.send('Performance.enable');
  const before = await Promise.all(sessions.map(cpu));
  await new Promise((r) => setTimeout(r, 20000));
  const after = await Promise.all(sessions.map(cpu));
  const [pageCpu, blankCpu] = after.map((v, i) => v - before[i]);
  console.log(`  idle CPU over 20 s: page ${(pageCpu * 1000).toFixed(1)} ms, about:blank ${(blankCpu * 1000).toFixed(1)} ms`);
  // 20 ms is what the measurement itself can cost; a 10 ms polling wait costs seconds.
  check(pageCpu <= 1.5 * blankCpu + 0.02, 'the waiting page uses the processor');
});

// ---- Every player: phones held upright, taps, offline, screen readers ----

const upright = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };

// zorvo-replay's text grid after `script`: 43 rows.
function replayScreen(script) {
  const dir = samplesDir();
  const scriptFile = path.join(dir, 'test.script');
  fs.writeFileSync(scriptFile, script + '\nscreen\n');
  const run = spawnSync(replay, ['--clock', String(CLOCK), scriptFile], { cwd: dir, encoding: 'utf8' });
  return run.stdout.split('\n').slice(0, 43);
}
// A row as a reader hears it: no box drawing or blocks, blanks collapsed.
const heard = (row) => row.replace(/[\u2500-\u259F\u25BA\u25C4]/g, ' ').replace(/\s+/g, ' ').trim();
const liveText = (page) => page.evaluate(() => document.getElementById('said').textContent.replace(/\s+/g, ' '));

// Taps the picture at the middle of the frame's pixel (x, y).
async function tapPixel(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 350);
  await settle(page);
}

test('upright phone: the picture spans the width, the strip is under it, both fit one screen', async (browser) => {
  const ctx = await browser.newContext(upright);
  try {
    const page = await open(ctx, 'zorvo.html');
    await script(page, 'key x\nkey x');
    const [picture, strip] = [await page.locator('#screen').boundingBox(), await page.locator('#strip').boundingBox()];
    check(await page.isVisible('#strip'), 'no key strip without a tap');
    check(Math.abs(picture.width - 390) < 1 && picture.x === 0, 'the picture does not span the width: ' + JSON.stringify(picture));
    check(strip.y >= picture.y + picture.height - 1 && strip.y - (picture.y + picture.height) < 8,
      'the strip is not right under the picture');
    check(strip.y + strip.height <= 844, 'the picture and the strip do not fit one screen: ' + JSON.stringify(strip));
    for (const [key, words] of [['q', '50:50'], ['w', 'Звонок'], ['e', 'Зал'], ['m', 'Забрать']]) {
      const b = page.locator(`#strip button[data-key="${key}"]`);
      const box = await b.boundingBox();
      check((await b.textContent()).includes(words), `${key} does not say "${words}"`);
      check(box.width >= 44 && box.height >= 44, `${key} is smaller than 44 px: ${JSON.stringify(box)}`);
    }
    // The letters are small here: the text view is on, with the question's text.
    const textHeight = async () => (await page.locator('#screen-text').boundingBox()).height;
    check(await textHeight() > 40, 'no text view beside a picture of small letters');
    const question = heard(replayScreen('key x\nkey x')[34]);
    check((await page.textContent('#screen-text')).includes(question), 'the text view lacks the question');
    await page.tap('#menu-button');
    await page.tap('#text-toggle');
    check(await textHeight() <= 1, 'the text view does not turn off');
    await page.tap('#menu-button');
    await page.tap('#strip-toggle');
    check(!(await page.isVisible('#strip')), 'the strip does not hide');
  } finally {
    await ctx.close();
  }
}, { ownContext: true });

test('taps on the picture: an answer\'s frame answers, a menu line takes two taps, any key goes on', async (browser) => {
  const ctx = await browser.newContext(upright);
  try {
    const page = await open(ctx, 'zorvo.html');
    await tapPixel(page, 320, 100);  // the loading screen takes any key
    await sameFrame(page, replayFrame('key Enter'), 'a tap on the loading screen');
    await script(page, 'key x');
    const cases = [
      // [what, pixel x, y, the keys after the first question]
      ['A', 150, 307, 'key a'], ['B', 470, 307, 'key b'], ['C', 150, 324, 'key c'], ['D', 470, 324, 'key d'],
    ];
    for (const [what, x, y, keys] of cases) {
      await page.reload();
      await settle(page);
      await script(page, 'key x\nkey x');
      await tapPixel(page, x, y);
      await sameFrame(page, replayFrame('key x\nkey x\n' + keys), `a tap on answer ${what}`);
    }
    await page.reload();
    await settle(page);
    await script(page, 'key x\nkey x\nkey Esc');
    // The Esc menu: line 3 ("Выход") on row 18.
    await tapPixel(page, 320, 17 * 8 + 4);
    await sameFrame(page, replayFrame('key x\nkey x\nkey Esc\nkey Down\nkey Down'), 'a first tap on a menu line');
    await tapPixel(page, 320, 17 * 8 + 4);
    await sameFrame(page, replayFrame('key x\nkey x\nkey Esc\nkey Down\nkey Down\nkey Enter'), 'a second tap on it');
    // At the question the question's own frame offers nothing.
    await page.reload();
    await settle(page);
    await script(page, 'key x\nkey x');
    await tapPixel(page, 320, 274);
    await sameFrame(page, replayFrame('key x\nkey x'), 'a tap on the question');
  } finally {
    await ctx.close();
  }
}, { ownContext: true });

test('taps in the editor: a menu line takes two taps, the second chooses it', async (browser) => {
  const ctx = await browser.newContext(upright);
  try {
    const page = await open(ctx, 'basedit.html');
    const last = 12 + 2 * 5;  // the main menu's last line: the editor ends
    await tapPixel(page, 320, (last - 1) * 8 + 4);
    await sameFrame(page, replayFrame('key Down\nkey Down\nkey Down\nkey Down', { editor: true }), 'a first tap');
    await tapPixel(page, 320, (last - 1) * 8 + 4);
    await page.waitForFunction(() => window.zorvoPage.state === 'ended');
  } finally {
    await ctx.close();
  }
}, { ownContext: true });

test('screen reader: the live region says what changed, the whole screen is text, F9 reads it', async (ctx) => {
  const page = await open(ctx, 'zorvo.html');
  await script(page, 'key x\nkey x');
  const first = replayScreen('key x\nkey x');
  const said = await liveText(page);
  for (const row of [34, 38, 40]) {
    for (const part of first[row].split(/\s{3,}/).map(heard).filter(Boolean)) {
      check(said.includes(part), `the live region lacks "${part}": ${said}`);
    }
  }
  const tree = await page.locator('body').ariaSnapshot();
  check(tree.includes(heard(first[34])), 'the accessibility tree lacks the question');
  await script(page, 'key q');
  const fifty = replayScreen('key x\nkey x\nkey q');
  const afterFifty = await liveText(page);
  for (const row of [38, 40]) {
    if (heard(fifty[row]) === heard(first[row])) continue;  // a row the 50:50 left as it was is not said again
    const before = first[row].split(/\s{3,}/).map(heard).filter(Boolean);
    const now = fifty[row].split(/\s{3,}/).map(heard).filter(Boolean);
    for (const part of now) check(afterFifty.includes(part), `after q the live region lacks "${part}"`);
    for (const gone of before.filter((p) => !now.includes(p))) {
      check(!afterFifty.includes(gone), `after q the live region still has "${gone}"`);
    }
  }
  check(!afterFifty.includes(heard(first[34])), 'after q the unchanged question is said again');
  const call = 'key x\nkey x\nkey q\nkey w\ntype 517093\nkey Enter';
  await script(page, 'key w\ntype 517093\nkey Enter');
  const before = replayScreen('key x\nkey x\nkey q\nkey w\ntype 517093');
  const talk = replayScreen(call).map((r, i) => (heard(r) !== heard(before[i]) ? heard(r) : '')).filter(Boolean);
  check(talk.length > 0, 'the call changed nothing in the replay');
  const afterCall = await liveText(page);
  for (const line of talk) check(afterCall.includes(line), `after the call the live region lacks "${line}"`);
  check((await page.locator('#said').ariaSnapshot()).includes(talk[talk.length - 1]), 'the friend\'s answer is not in the tree');
  check(!afterCall.includes('─') && !afterCall.includes('║'), 'box drawing is read');
  await page.keyboard.press('F9');
  const whole = await liveText(page);
  check(whole.includes(heard(first[34])) && whole.includes(talk[talk.length - 1]), 'F9 did not read the whole screen');
  await sameFrame(page, replayFrame(call), 'F9 reached the program');
});

test('screen reader: the countdown is said at 30, 20, 10 and 5 seconds only', async (ctx) => {
  const page = await open(ctx, 'zorvo.html');
  await script(page, 'key x\nkey x\nkey w');
  const cases = [['wait 1', 30], ['wait 1', 30], ['wait 8', 30], ['wait 1', 20], ['wait 9', 20], ['wait 1', 10],
    ['wait 4', 10], ['wait 1', 5]];
  for (const [wait, heardCount] of cases) {
    await script(page, wait);
    const said = await liveText(page);
    const m = /Время: (\d+)/.exec(said);
    check(m && Number(m[1]) === heardCount, `after ${wait}: "${said}", not ${heardCount}`);
  }
});

test('phone countdown: seconds in another tab or app count, the screen stays on at a question', async (ctx) => {
  const page = await ctx.newPage();
  // Time as the page sees it can be moved on (a tab away), and the screen lock is recorded.
  await page.addInitScript(() => {
    const real = performance.now.bind(performance);
    window.away = 0;
    performance.now = () => real() + window.away;
    window.locks = [];
    Object.defineProperty(navigator, 'wakeLock', { value: { request: async () => {
      const l = new EventTarget();
      l.released = false;
      l.release = async () => { l.released = true; l.dispatchEvent(new Event('release')); };
      window.locks.push(l);
      return l;
    } } });
  });
  await page.goto(base + 'zorvo.html');
  await page.waitForFunction(() => window.zorvoPage && window.zorvoPage.idle());
  const held = () => page.evaluate(() => window.locks.filter((l) => !l.released).length);
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  // Playwright's own waiting reads the page's clock, which this test moves: poll instead.
  const until = async (fn) => {
    for (let i = 0; i < 200 && !(await page.evaluate(fn)); ++i) await new Promise((r) => setTimeout(r, 50));
  };
  await until(() => window.locks.length > 0);
  check(await held() === 1, 'no screen lock at the question');
  await page.keyboard.press('w');
  const count = async () => Number((/Время: (\d+)/.exec(await page.innerText('#screen-text')) || [])[1]);
  await until(() => /Время: \d+/.test(document.getElementById('screen-text').textContent));
  for (const [away, expect] of [[12, (n, m) => n - m >= 12 && n - m <= 14], [40, () => false]]) {
    const before = await count();
    // The browser dropped the lock while the page was hidden; back, the page takes it again.
    await page.evaluate((s) => {
      window.locks.forEach((l) => l.release());
      window.away += s * 1000;
      document.dispatchEvent(new Event('visibilitychange'));
    }, away);
    await page.waitForTimeout(300);
    const text = await page.textContent('#screen-text');
    if (away === 40) {
      check(text.includes('Время истекло'), 'the call did not time out after 40 s away: ' + text);
    } else {
      const after = await count();
      check(expect(before, after), `${away} s away took the count from ${before} to ${after}`);
    }
    check(await held() === 1, `the screen lock was not taken again after ${away} s away`);
  }
  await page.keyboard.press('m');  // takes the money: the game ends
  await until(() => window.zorvoPage.idle());
  check(await held() === 0, 'the screen lock is held after the question');
});

test('offline: after one visit a reload plays without the network; a new build runs at the next visit', async (browser) => {
  const dir = tempDir();
  const make = (wasm) => execFileSync('python3', [path.join(root, 'frontend/web/make_pages.py'),
    path.join(root, 'frontend/web'), wasm, dir, samples]);
  make(path.join(pagesDir, 'wasm'));
  const { server: site, base: siteBase } = await staticServer(dir);
  const ctx = await browser.newContext();
  try {
    const page = await open(ctx, 'zorvo.html', { site: siteBase });
    await page.evaluate(() => navigator.serviceWorker.ready);
    for (let i = 0; i < 100 && !(await page.evaluate(() => navigator.serviceWorker.controller !== null)); ++i) {
      await new Promise((r) => setTimeout(r, 50));
    }
    await page.reload();
    await settle(page);
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'no service worker controls the page');
    await ctx.setOffline(true);
    await page.reload();
    await settle(page);
    await script(page, 'key x\nkey x');
    await sameFrame(page, replayFrame('key x\nkey x'), 'offline: the first question');
    await ctx.setOffline(false);
    // A new build: the game's files swapped for the editor's, so the new program shows.
    const swapped = tempDir();
    for (const f of fs.readdirSync(path.join(pagesDir, 'wasm'))) {
      const from = f.replace(/^zorvo-web/, 'basedit-web');
      if (/^(zorvo|basedit|qzb)-web\.(js|wasm)$/.test(f)) fs.copyFileSync(path.join(pagesDir, 'wasm', from), path.join(swapped, f));
    }
    make(swapped);
    const oldVersion = await page.evaluate(() => document.documentElement.dataset.version);
    await page.reload();
    await settle(page);
    const newVersion = await page.evaluate(() => document.documentElement.dataset.version);
    check(newVersion !== oldVersion, 'the next visit still runs the old build');
    await sameFrame(page, replayFrame('', { editor: true }), 'the new build\'s program');
    // And the new build is what the network-less next visit gets.
    // The new build's worker has taken over once it has stored the build it stands for.
    const current = () => page.evaluate(async () => {
      const state = await (await caches.open('zorvo-state')).match('current');
      return state ? state.text() : '';
    });
    for (let i = 0; i < 300 && (await current()) !== newVersion; ++i) await new Promise((r) => setTimeout(r, 50));
    await ctx.setOffline(true);
    await page.reload();
    await settle(page);
    check(await page.evaluate(() => document.documentElement.dataset.version) === newVersion, 'offline: an old page');
    await sameFrame(page, replayFrame('', { editor: true }), 'offline: the new build\'s program');
  } finally {
    await ctx.close();
    site.close();
  }
}, { ownContext: true });

// ---- Running them ----

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
let passed = 0, failed = 0;
for (const t of tests) {
  if (only && !t.name.includes(only)) continue;
  const context = t.ownContext ? null : await browser.newContext();
  const started = Date.now();
  try {
    await t.fn(context || browser);
    ++passed;
    console.log(`ok    ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL  ${t.name}\n  ${String(e && e.stack || e).split('\n').slice(0, 4).join('\n  ')}`);
  } finally {
    if (context) await context.close();
  }
}
await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
