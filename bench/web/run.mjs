// The web pages' figures, against the peer that plays DOS programs in a page by emulating a
// whole PC (js-dos, from npm, its emulator files served from this machine), in the same
// Chromium and the same run. The peer runs a 12-byte DOS program that polls the keyboard
// (INT 16h, AH=01) as a key-waiting BASIC program does.
//
// The bytes are counted by this script's own server as it sends them: each file compressed
// ahead, as a static server with precompressed files sends it (gzip -9, brotli -q 11), one
// server for each encoding; a revalidated file (If-None-Match) is a 304 with no body. The
// pages' own measurements (first frame, frames, rows handed) are read from the page; no
// response body is captured by the browser during a timed visit.
//
// usage: node --experimental-websocket bench/web/run.mjs [--pages build-web] [--seconds 60] [--runs 5]
// (Node 20 needs the flag for its WebSocket; later Node has it by default.)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';
import { spawn } from 'node:child_process';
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
const seconds = Number(option('--seconds', '60'));
const runs = Number(option('--runs', '5'));
const jsdosDir = path.join(here, 'node_modules/js-dos/dist');
if (typeof WebSocket === 'undefined') throw new Error('run.mjs needs a WebSocket: node --experimental-websocket');

// mov ah,1 / int 16h / jz back to the start / mov ah,0 / int 16h / int 20h
const POLL_COM = Buffer.from([0xb4, 0x01, 0xcd, 0x16, 0x74, 0xfa, 0xb4, 0x00, 0xcd, 0x16, 0xcd, 0x20]);

// A .jsdos bundle is a zip with .jsdos/dosbox.conf; stored, so no compressor is needed.
function zip(files) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const locals = [], centrals = [];
  let offset = 0;
  for (const [name, data] of files) {
    const n = Buffer.from(name);
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(10, 4); local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18); local.writeUInt32LE(data.length, 22); local.writeUInt16LE(n.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(10, 6);
    central.writeUInt32LE(crc, 16); central.writeUInt32LE(data.length, 20); central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(n.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(local, n, data);
    centrals.push(central, n);
    offset += 30 + n.length + data.length;
  }
  const size = centrals.reduce((s, b) => s + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(files.length, 8); end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(size, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, ...centrals, end]);
}

const bundle = zip([
  ['.jsdos/dosbox.conf', Buffer.from('[sdl]\nautolock=false\n\n[autoexec]\nmount c .\nc:\nPOLL.COM\n')],
  ['POLL.COM', POLL_COM],
]);
const peerPage = `<!DOCTYPE html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="js-dos.css"><script src="js-dos.js"></script></head>
<body style="margin:0"><div id="dos" style="width:640px;height:400px"></div><script>
window.peer = { ready: null, firstFrame: null };
Dos(document.getElementById('dos'), { url: 'poll.jsdos', pathPrefix: 'emulators/', autoStart: true, kiosk: true,
  noCloud: true, onEvent: function (event, ci) {
    if (event !== 'ci-ready') return;
    peer.ready = performance.now();
    ci.events().onFrame(function () { if (peer.firstFrame === null) peer.firstFrame = performance.now(); });
  } });
</script></body></html>`;

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.css': 'text/css', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.svg': 'image/svg+xml' };

const gzip = (b) => zlib.gzipSync(b, { level: 9 });
const brotli = (b) => zlib.brotliCompressSync(b, { params: {
  [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } });

function fileBody(name) {
  if (name === '/jsdos/peer.html') return Buffer.from(peerPage);
  if (name === '/jsdos/poll.jsdos') return bundle;
  const [dir, rest] = name.startsWith('/jsdos/') ? [jsdosDir, name.slice(7)] : [pagesDir, name.slice(1)];
  const file = path.join(dir, path.normalize(rest).replace(/^(\.\.[/\\])+/, ''));
  if (file.startsWith(dir) && fs.existsSync(file) && fs.statSync(file).isFile()) return fs.readFileSync(file);
  return null;
}

// A static server sending `encoding` ('gzip' or 'br') wherever the browser accepts it. Every
// response is logged: when its request came (this process's clock, in the epoch's ms, as
// the page's performance.timeOrigin is), its path, status, encoding and body bytes sent,
// and whether the service worker asked (its fetches name sw.js as their referrer).
async function staticServer(encoding) {
  const ready = new Map();  // path + encoding -> {body, etag}
  const log = [];
  const server = http.createServer((req, res) => {
    const at = performance.timeOrigin + performance.now();
    const url = new URL(req.url, 'http://localhost');
    const name = decodeURIComponent(url.pathname);
    const accepts = req.headers['accept-encoding'] || '';
    const enc = accepts.includes(encoding) ? encoding : accepts.includes('gzip') ? 'gzip' : 'identity';
    const key = name + ' ' + enc;
    if (!ready.has(key)) {
      const raw = fileBody(name);
      ready.set(key, raw && { raw: raw.length, body: enc === 'br' ? brotli(raw) : enc === 'gzip' ? gzip(raw) : raw,
        etag: '"' + crypto.createHash('sha1').update(raw).digest('hex').slice(0, 20) + '"' });
    }
    const file = ready.get(key);
    const entry = { at, path: name, status: 404, enc, bytes: 0, raw: 0,
      worker: /\/sw\.js$/.test(req.headers.referer || '') || name === '/sw.js' };
    log.push(entry);
    if (!file) { res.writeHead(404); res.end(); return; }
    const headers = { 'Content-Type': types[path.extname(name)] || 'application/octet-stream', ETag: file.etag,
      'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    if (req.headers['if-none-match'] === file.etag) {
      entry.status = 304;
      res.writeHead(304, headers);
      res.end();
      return;
    }
    if (enc !== 'identity') headers['Content-Encoding'] = enc;
    headers['Content-Length'] = file.body.length;
    entry.status = 200;
    entry.bytes = file.body.length;
    entry.raw = file.raw;
    res.writeHead(200, headers);
    res.end(file.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, log, base: `http://127.0.0.1:${server.address().port}/`, encoding };
}
const servers = { gzip: await staticServer('gzip'), br: await staticServer('br') };

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const cdp = await browser.newBrowserCDPSession();
const browserCpu = async () => {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
};

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const kb = (n) => (n / 1000).toFixed(1) + ' KB';
const sum = (entries, field = 'bytes') => entries.reduce((s, e) => s + e[field], 0);

// Chrome DevTools' "Slow 4G" preset (its network panel's figures): 150 ms round trip times
// DevTools' latency factor 3.75, 1.6 Mbit/s down and 750 kbit/s up, each times 0.9.
const SLOW_4G = { offline: false, latency: 150 * 3.75, downloadThroughput: (1.6e6 / 8) * 0.9,
  uploadThroughput: (750e3 / 8) * 0.9 };

// The responses of one visit: those asked for before the page's first frame, and those
// after it, the service worker's copy of the build apart.
function split(entries, frameEpoch) {
  const before = entries.filter((e) => e.at <= frameEpoch);
  const after = entries.filter((e) => e.at > frameEpoch);
  return { before, page: after.filter((e) => !e.worker), worker: after.filter((e) => e.worker) };
}

// One navigation in a fresh context (an empty cache): the first frame (ms from navigation)
// and the server's log of the visit. `context` may be given to visit again with its cache.
async function visit(server, target, how, { throttle = null, settle = 3000, context = null } = {}) {
  const own = !context;
  context = context || await browser.newContext();
  const page = await context.newPage();
  if (throttle) {
    const session = await context.newCDPSession(page);
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', throttle);
  }
  const mark = server.log.length;
  await page.goto(server.base + target, { waitUntil: 'commit', timeout: 120000 });
  await page.waitForFunction(how.ready, null, { timeout: 120000, polling: 20 });
  const firstFrame = await page.evaluate(how.frameAt);
  const origin = await page.evaluate(() => performance.timeOrigin);
  await page.waitForTimeout(settle);  // what is fetched after the first frame counts apart
  const entries = server.log.slice(mark);
  return { page, context, own, firstFrame, split: split(entries, origin + firstFrame), entries,
    close: async () => { if (own) await context.close(); else await page.close(); } };
}

const oursHow = {
  ready: () => window.zorvoPage && window.zorvoPage.frames > 0,
  frameAt: () => window.zorvoPage.firstFrameAt,
};
const peerHow = {
  ready: () => window.peer && window.peer.firstFrame !== null,
  frameAt: () => window.peer.firstFrame,
};
const subjects = [
  { name: 'zorvo.html (first frame: the bases\' loading summary)', target: 'zorvo.html', how: oursHow },
  { name: 'basedit.html (first frame: the main menu)', target: 'basedit.html', how: oursHow },
  { name: 'js-dos 8.4.1, POLL.COM', target: 'jsdos/peer.html', how: peerHow },
];

// The CPU time of the whole browser over `s` seconds, in seconds.
async function cpuOver(s) {
  const before = await browserCpu();
  await new Promise((r) => setTimeout(r, s * 1000));
  return (await browserCpu()) - before;
}
// The page's frames and rows handed over `s` seconds, with the browser's CPU.
async function framesOver(page, s) {
  const at = () => page.evaluate(() => ({ frames: window.zorvoPage.frames, rows: window.zorvoPage.rowsHanded,
    height: document.getElementById('screen').height }));
  const a = await at();
  const cpu = await cpuOver(s);
  const b = await at();
  return { cpu, frames: b.frames - a.frames, rows: b.rows - a.rows, height: b.height };
}

// ---- Cold first visits: bytes (gzip and brotli servers) and first frames, interleaved ----

const cold = subjects.map(() => ({ gzip: [], br: [], frames: [] }));
for (let i = 0; i < runs; ++i) {
  for (const [k, subject] of subjects.entries()) {
    for (const enc of ['gzip', 'br']) {
      const v = await visit(servers[enc], subject.target, subject.how);
      cold[k][enc].push(v.split);
      cold[k].frames.push(v.firstFrame);
      await v.close();
    }
  }
}
const accepted = servers.br.log.filter((e) => e.status === 200).map((e) => e.enc);
const brSent = accepted.filter((e) => e === 'br').length;

// ---- The same on Slow 4G, cold, interleaved ----

const slowRuns = Math.max(1, Math.min(runs, 3));
const slow = subjects.map(() => []);
for (let i = 0; i < slowRuns; ++i) {
  for (const [k, subject] of subjects.entries()) {
    const v = await visit(servers.br, subject.target, subject.how, { throttle: SLOW_4G, settle: 500 });
    slow[k].push(v.firstFrame);
    await v.close();
  }
}

// ---- A returning visitor: the second visit in the same browser profile ----

const returning = [];
for (const subject of subjects) {
  const first = await visit(servers.br, subject.target, subject.how);
  const context = first.context;
  if (subject.how === oursHow) {
    // The service worker has stored the build it stands for.
    await first.page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      for (let i = 0; i < 400; ++i) {
        const state = await (await caches.open('zorvo-state')).match('current');
        if (state && (await state.text()) === document.documentElement.dataset.version) return;
        await new Promise((r) => setTimeout(r, 50));
      }
      throw new Error('the service worker stored no build');
    });
  }
  await first.page.close();
  const again = await visit(servers.br, subject.target, subject.how, { context });
  returning.push({ entries: again.entries, firstFrame: again.firstFrame });
  await again.close();
  await context.close();
}

// ---- The CPU: about:blank, each page waiting, the game's animations, a background tab ----

const blankContext = await browser.newContext();
const blank = await blankContext.newPage();
await blank.goto('about:blank');
await blank.waitForTimeout(3000);
const blankCpu = await cpuOver(seconds);
await blankContext.close();

const waitingCpu = [];
for (const subject of subjects) {
  const v = await visit(servers.br, subject.target, subject.how);
  if (subject.target === 'zorvo.html') {  // to the question screen, as before
    await v.page.keyboard.press('Enter');
    await v.page.keyboard.press('Enter');
    await v.page.waitForFunction(() => window.zorvoPage.idle());
    await v.page.waitForTimeout(2000);
  }
  waitingCpu.push(await cpuOver(seconds));
  await v.close();
}

// The rules screen's animation and the phone's one-second tick, with the rows handed.
const animSeconds = 20;
const game = await visit(servers.br, 'zorvo.html', oursHow);
await game.page.keyboard.press('Enter');  // the rules, animated
await game.page.waitForTimeout(1000);
const rules = await framesOver(game.page, animSeconds);
await game.page.keyboard.press('Enter');  // the board, at the first question
await game.page.waitForFunction(() => window.zorvoPage.idle());
await game.page.keyboard.press('w');      // the phone: 30 s counted down a second at a time
await game.page.waitForFunction(() => /Время: \d+/.test(document.getElementById('screen-text').textContent));
await game.page.waitForTimeout(1000);
const phoneSeconds = 20;
const phone = await framesOver(game.page, phoneSeconds);
await game.close();

// The floor a page can reach for the same drawing: a bare page with a 640x350 canvas shown at
// the game's size, changing one 8x8 cell a step (putImageData), at the animation's rate and
// at the countdown's, each against the same browser.
async function barePage(stepsPerSecond, s, size) {
  const ctx = await browser.newContext();
  const page = await ctx.newPage();
  await page.setContent('<!doctype html><body style="margin:0;background:#000;display:flex;justify-content:center">' +
    `<canvas id="c" width="640" height="350" style="width:${size[0]}px;height:${size[1]}px;image-rendering:pixelated">` +
    '</canvas><script>const x = document.getElementById("c").getContext("2d", { alpha: false }); let n = 0;' +
    `setInterval(() => { const cell = x.createImageData(8, 8); for (let i = 0; i < cell.data.length; i += 4) {` +
    `cell.data[i] = n & 1 ? 255 : 0; cell.data[i + 3] = 255; } x.putImageData(cell, (n % 80) * 8, 0); n++; }, ` +
    `${1000 / stepsPerSecond});</script>`);
  await page.waitForTimeout(2000);
  const cpu = await cpuOver(s);
  await ctx.close();
  return cpu;
}
const gameSize = await (async () => {
  const v = await visit(servers.br, 'zorvo.html', oursHow);
  const r = await v.page.evaluate(() => { const b = document.getElementById('screen').getBoundingClientRect(); return [b.width, b.height]; });
  await v.close();
  return r;
})();
const bareAnimation = await barePage(Math.max(1, rules.frames) / animSeconds, animSeconds, gameSize);
const bareTick = await barePage(1, phoneSeconds, gameSize);

// A page in a background tab. Playwright keeps every page it drives visible, so this is a
// Chromium with a window (under a private Xvfb) driven by the DevTools protocol alone
// (Node's WebSocket): the page opened in a tab, then a new tab in front of it, so that
// the page is hidden as a background tab is; against the same browser with about:blank.
async function backgroundTabs(targets) {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => { text += d; if (text.includes('\n')) resolve(':' + text.trim()); });
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
  });
  const profile = fs.mkdtempSync('/tmp/zorvo-bench-web-');
  const chrome = spawn(process.env.CHROMIUM || '/usr/bin/chromium', ['--remote-debugging-port=0', '--no-sandbox',
    '--user-data-dir=' + profile, '--no-first-run', '--disable-sync', '--disable-background-networking',
    '--disable-component-update', 'about:blank'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  try {
    let address = null;
    for (let i = 0; i < 300 && !address; ++i) {
      await new Promise((r) => setTimeout(r, 100));
      try {
        const [port, where] = fs.readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').trim().split('\n');
        address = `ws://127.0.0.1:${port}${where}`;
      } catch { /* not yet written */ }
    }
    if (!address) throw new Error('the windowed Chromium did not start');
    const socket = new WebSocket(address);
    await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
    let next = 0;
    const pending = new Map();
    socket.onmessage = (m) => {
      const message = JSON.parse(m.data);
      if (message.id && pending.has(message.id)) { pending.get(message.id)(message); pending.delete(message.id); }
    };
    const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
      const id = ++next;
      pending.set(id, (m) => (m.error ? reject(new Error(method + ': ' + m.error.message)) : resolve(m.result)));
      socket.send(JSON.stringify({ id, method, params, sessionId }));
    });
    const cpu = async (s) => {
      const total = async () => (await send('SystemInfo.getProcessInfo')).processInfo.reduce((a, p) => a + p.cpuTime, 0);
      const before = await total();
      await new Promise((r) => setTimeout(r, s * 1000));
      return (await total()) - before;
    };
    await new Promise((r) => setTimeout(r, 3000));
    const out = { blank: await cpu(seconds), tabs: [] };
    for (const [target, readyExpression] of targets) {
      const { targetId } = await send('Target.createTarget', { url: servers.br.base + target });
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      const value = async (expression) => (await send('Runtime.evaluate', { expression, returnByValue: true }, sessionId)).result.value;
      for (let i = 0; i < 1200 && !(await value(readyExpression)); ++i) await new Promise((r) => setTimeout(r, 50));
      const { targetId: front } = await send('Target.createTarget', { url: 'about:blank' });
      await new Promise((r) => setTimeout(r, 2000));
      const visibility = await value('document.visibilityState');
      out.tabs.push({ target, visibility, cpu: await cpu(seconds) });
      await send('Target.closeTarget', { targetId: front });
      await send('Target.closeTarget', { targetId });
      await new Promise((r) => setTimeout(r, 1000));
    }
    socket.close();
    return out;
  } finally {
    chrome.kill();
    xvfb.kill();
    await new Promise((r) => setTimeout(r, 500));
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
const background = await backgroundTabs([
  ['jsdos/peer.html', 'window.peer && window.peer.firstFrame !== null'],
  ['zorvo.html', 'window.zorvoPage && window.zorvoPage.idle()'],
]);

// ---- The table ----

const pct = (cpu, s) => `${(cpu * 1000).toFixed(0)} ms (${(100 * cpu / s).toFixed(2)} % of a core)`;
const files = (entries) => new Set(entries.map((e) => e.path)).size;
console.log(`Brotli sent for ${brSent} of ${accepted.length} responses of the brotli server ` +
  `(the rest gzip: the browser did not accept br).`);
console.log('\n| page | before the first frame, gzip | brotli | files (requests) | after it: the page | ' +
  'after it: the service worker\'s copy of the build, brotli | first frame (median of ' + (2 * runs) + ') | ' +
  `first frame, Slow 4G, cold (median of ${slowRuns}) |`);
console.log('|---|---:|---:|---:|---:|---:|---:|---:|');
const rows = [];
for (const [k, subject] of subjects.entries()) {
  const g = cold[k].gzip[0], b = cold[k].br[0];
  const row = { name: subject.name, gzip: sum(g.before), br: sum(b.before), raw: sum(b.before, 'raw'),
    requests: b.before.length, files: files(b.before), pageAfterGzip: sum(g.page), pageAfter: sum(b.page),
    worker: sum(b.worker), firstFrame: median(cold[k].frames), slow: median(slow[k]) };
  rows.push(row);
  console.log(`| ${row.name} | ${kb(row.gzip)} | ${kb(row.br)} (raw ${kb(row.raw)}) | ${row.files} (${row.requests}) | ` +
    `${kb(row.pageAfterGzip)} gzip, ${kb(row.pageAfter)} brotli | ${kb(row.worker)} | ${row.firstFrame.toFixed(0)} ms | ` +
    `${row.slow.toFixed(0)} ms |`);
}
console.log('\nWhat each asked for before its first frame (brotli server; path, bytes):');
for (const [k, subject] of subjects.entries()) {
  console.log(`  ${subject.name}: ` + cold[k].br[0].before.map((e) => `${e.path} ${e.bytes}`).join(', '));
  console.log(`    after: ` + cold[k].br[0].page.map((e) => `${e.path} ${e.bytes}`).join(', '));
}
console.log('\n| returning visitor (second visit, same profile, brotli) | requests | 304 | body bytes | first frame |');
console.log('|---|---:|---:|---:|---:|');
for (const [k, subject] of subjects.entries()) {
  const r = returning[k];
  console.log(`| ${subject.name} | ${r.entries.length} | ${r.entries.filter((e) => e.status === 304).length} | ` +
    `${sum(r.entries)} B | ${r.firstFrame.toFixed(0)} ms |`);
  console.log(`  (${r.entries.map((e) => `${e.path} ${e.status} ${e.bytes}`).join(', ')})`);
}
console.log(`\n| browser CPU (all of Chromium's processes) | over | CPU |`);
console.log('|---|---:|---:|');
console.log(`| about:blank | ${seconds} s | ${pct(blankCpu, seconds)} |`);
for (const [k, subject] of subjects.entries()) {
  const what = subject.target === 'zorvo.html' ? 'zorvo.html, waiting at the question screen'
    : subject.target === 'basedit.html' ? 'basedit.html, waiting at the main menu' : subject.name + ', waiting';
  console.log(`| ${what} | ${seconds} s | ${pct(waitingCpu[k], seconds)} |`);
}
console.log(`| a Chromium with a window (under Xvfb): about:blank alone | ${seconds} s | ${pct(background.blank, seconds)} |`);
for (const tab of background.tabs) {
  console.log(`| the same Chromium: ${tab.target} in a background tab (its visibility: ${tab.visibility}), ` +
    `about:blank in front | ${seconds} s | ${pct(tab.cpu, seconds)} |`);
}
const share = (x) => x.frames ? (x.rows / x.frames / x.height) : 0;
console.log(`| zorvo.html, the rules screen animating (${rules.frames} frames) | ${animSeconds} s | ${pct(rules.cpu, animSeconds)} |`);
console.log(`| zorvo.html, the phone's countdown (${phone.frames} frames) | ${phoneSeconds} s | ${pct(phone.cpu, phoneSeconds)} |`);
console.log(`| a bare page: a 640x350 canvas at the game's size, one 8x8 cell changed at the animation's rate ` +
  `(${(rules.frames / animSeconds).toFixed(1)} a second) | ${animSeconds} s | ${pct(bareAnimation, animSeconds)} |`);
console.log(`| the same bare page, one cell changed a second (the countdown's rate) | ${phoneSeconds} s | ` +
  `${pct(bareTick, phoneSeconds)} |`);
console.log(`\nrows handed a present: the rules animation ${(rules.rows / Math.max(1, rules.frames)).toFixed(1)} of ${rules.height}` +
  ` (${(100 * share(rules)).toFixed(1)} %); the phone's countdown ${(phone.rows / Math.max(1, phone.frames)).toFixed(1)} of ` +
  `${phone.height} (${(100 * share(phone)).toFixed(1)} %)`);

console.log('\n| file (on disk) | raw | gzip -9 | brotli -q 11 |');
console.log('|---|---:|---:|---:|');
for (const f of ['single/zorvo.html', 'single/basedit.html', 'qzb-web.js', 'qzb-web.wasm', 'zorvo.html', 'zorvo-web.js',
  'zorvo-web.wasm', 'basedit-web.js', 'basedit-web.wasm', 'samples/base1.qzb', 'samples/base2.qzb', 'samples/base3.qzb']) {
  const file = path.join(pagesDir, f);
  if (!fs.existsSync(file)) continue;
  const b = fs.readFileSync(file);
  console.log(`| ${f} | ${kb(b.length)} | ${kb(gzip(b).length)} | ${kb(brotli(b).length)} |`);
}

const [zorvo, basedit, peer] = rows;
console.log(`\nbefore the first frame against the peer: zorvo.html ${(zorvo.gzip / peer.gzip).toFixed(3)} (gzip), ` +
  `${(zorvo.br / peer.br).toFixed(3)} (brotli); basedit.html ${(basedit.gzip / peer.gzip).toFixed(3)} (gzip), ` +
  `${(basedit.br / peer.br).toFixed(3)} (brotli); goal under 0.1`);
console.log(`first frame ${(peer.firstFrame / zorvo.firstFrame).toFixed(1)}x sooner (game), ` +
  `${(peer.slow / zorvo.slow).toFixed(1)}x on Slow 4G`);
await browser.close();
for (const s of Object.values(servers)) s.server.close();
