// The web pages' figures, against the peer that plays DOS programs in a page by emulating a
// whole PC (js-dos, from npm, its emulator files served from this machine), in the same
// Chromium and the same run: what a page downloads (raw and gzipped), the time from
// navigation to the first frame, and the CPU the whole browser uses while the program waits
// for a key. The peer runs a 12-byte DOS program that polls the keyboard (INT 16h, AH=01)
// as a key-waiting BASIC program does.
//
// usage: node bench/web/run.mjs [--pages build-web] [--seconds 10] [--runs 5]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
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
const seconds = Number(option('--seconds', '10'));
const runs = Number(option('--runs', '5'));
const jsdosDir = path.join(here, 'node_modules/js-dos/dist');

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
  '.wasm': 'application/wasm', '.css': 'text/css' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  const name = decodeURIComponent(url.pathname);
  let body = null, type = types[path.extname(name)] || 'application/octet-stream';
  if (name === '/jsdos/peer.html') body = Buffer.from(peerPage);
  else if (name === '/jsdos/poll.jsdos') body = bundle;
  else {
    const [dir, rest] = name.startsWith('/jsdos/') ? [jsdosDir, name.slice(7)] : [pagesDir, name.slice(1)];
    const file = path.join(dir, path.normalize(rest).replace(/^(\.\.[/\\])+/, ''));
    if (file.startsWith(dir) && fs.existsSync(file) && fs.statSync(file).isFile()) body = fs.readFileSync(file);
  }
  if (!body) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length });
  res.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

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
const kb = (n) => (n / 1000).toFixed(0) + ' KB';

// One navigation in a fresh context: what it downloaded, its first frame, and then (once)
// the CPU of the whole browser over `seconds` while the program waits.
async function visit(target, { ready, frameAt, afterReady = null, measureCpu = false }) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const bodies = [];
  page.on('response', async (r) => {
    try { const b = await r.body(); bodies.push({ url: r.url(), bytes: b.length, gzip: zlib.gzipSync(b, { level: 9 }).length }); }
    catch { /* a redirect or an aborted request carries no body */ }
  });
  await page.goto(base + target);
  await page.waitForFunction(ready, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(frameAt);
  if (afterReady) await afterReady(page);
  await page.waitForTimeout(1500);  // whatever loads after the first frame counts too
  let cpu = null;
  if (measureCpu) {
    const before = await browserCpu();
    await page.waitForTimeout(seconds * 1000);
    cpu = (await browserCpu()) - before;
  }
  await context.close();
  return { firstFrame, cpu, bytes: bodies.reduce((s, b) => s + b.bytes, 0),
    gzip: bodies.reduce((s, b) => s + b.gzip, 0), files: bodies.length };
}

const ours = (program, keys) => ({
  ready: () => window.zorvoPage && window.zorvoPage.frames > 0,
  frameAt: () => window.zorvoPage.firstFrameAt,
  afterReady: async (page) => {
    for (const k of keys) await page.keyboard.press(k);
  },
});
const subjects = [
  ['zorvo.html (question screen)', 'zorvo.html', ours('zorvo', ['Enter', 'Enter'])],
  ['basedit.html (main menu)', 'basedit.html', ours('basedit', [])],
  ['js-dos 8.4.1, POLL.COM', 'jsdos/peer.html', {
    ready: () => window.peer && window.peer.firstFrame !== null,
    frameAt: () => window.peer.firstFrame,
  }],
];

// The browser with an empty page, for the CPU floor.
const blankContext = await browser.newContext();
const blank = await blankContext.newPage();
await blank.goto('about:blank');
await blank.waitForTimeout(1500);
const blankBefore = await browserCpu();
await blank.waitForTimeout(seconds * 1000);
const blankCpu = (await browserCpu()) - blankBefore;
await blankContext.close();

const rows = [];
for (const [name, target, how] of subjects) {
  const visits = [];
  for (let i = 0; i < runs; ++i) visits.push(await visit(target, { ...how, measureCpu: i === 0 }));
  rows.push({ name, ...visits[0], firstFrame: median(visits.map((v) => v.firstFrame)) });
}
for (const single of ['zorvo', 'basedit']) {
  const file = path.join(pagesDir, 'single', single + '.html');
  const bytes = fs.readFileSync(file);
  rows.push({ name: `single/${single}.html (one file)`, bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length });
}
const qzb = ['qzb-web.js', 'qzb-web.wasm'].map((f) => fs.readFileSync(path.join(pagesDir, f)));
rows.push({ name: 'qzb-web (loaded when a file is loaded)', bytes: qzb.reduce((s, b) => s + b.length, 0),
  gzip: qzb.reduce((s, b) => s + zlib.gzipSync(b, { level: 9 }).length, 0) });

console.log(`| page | downloaded | gzipped | first frame | browser CPU while waiting (${seconds} s) |`);
console.log('|---|---|---|---|---|');
console.log(`| about:blank | | | | ${(blankCpu * 1000).toFixed(0)} ms (${(100 * blankCpu / seconds).toFixed(2)} % of a core) |`);
for (const r of rows) {
  const frame = r.firstFrame === undefined ? '' : `${r.firstFrame.toFixed(0)} ms`;
  const cpu = r.cpu === undefined || r.cpu === null ? '' : `${(r.cpu * 1000).toFixed(0)} ms (${(100 * r.cpu / seconds).toFixed(2)} % of a core)`;
  console.log(`| ${r.name} | ${kb(r.bytes)}${r.files ? ` in ${r.files} files` : ''} | ${kb(r.gzip)} | ${frame} | ${cpu} |`);
}
const peer = rows.find((r) => r.name.startsWith('js-dos'));
const game = rows[0];
console.log(`\ngame against the peer: download ${(peer.gzip / game.gzip).toFixed(1)}x smaller gzipped ` +
  `(${(peer.bytes / game.bytes).toFixed(1)}x raw); CPU above about:blank ` +
  `${((peer.cpu - blankCpu) * 1000).toFixed(0)} ms against ${((game.cpu - blankCpu) * 1000).toFixed(0)} ms; ` +
  `first frame ${(peer.firstFrame / game.firstFrame).toFixed(1)}x sooner`);
await browser.close();
server.close();
