// Plays the browser build in headless Chromium with touch events: taps to start, drags up then
// down and checks in the game's trace that the level started and the road's spacing followed
// the finger, takes a screenshot, reloads and checks that a stored preference was read back.
// Prints the figures (load time, frame rate, download size, wasm heap).
//   node tests/web/browser-test.mjs [BUILD-DIR]   (default build/web)
// The browser: $RIMEWAY_CHROMIUM, else chromium on the PATH. It is never downloaded.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const out = path.join(root, 'build/web-test');
const width = 540;
const height = 960;

function fail(message) {
  console.error(`browser-test: FAIL: ${message}`);
  process.exit(1);
}

function findChromium() {
  if (process.env.RIMEWAY_CHROMIUM) return process.env.RIMEWAY_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  fail('no chromium on the PATH (set RIMEWAY_CHROMIUM to its program)');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The game's trace so far, as objects (the last line may still be in the game's buffer).
async function trace(page) {
  const text = await page.evaluate(() => {
    try {
      return Module.FS.readFile('/tmp/trace.jsonl', { encoding: 'utf8' });
    } catch {
      return '';
    }
  });
  return text.split('\n').filter((line) => line.endsWith('}')).map((line) => JSON.parse(line));
}

async function waitFor(page, what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const lines = await trace(page);
    if (test(lines)) return lines;
    await sleep(100);
  }
  fail(`${what} did not happen within ${seconds} s`);
}

const spacings = (lines) =>
  lines.filter((j) => j.k === 'event' && j.name === 'OnSpeedChange').map((j) => j.args[0]);

// One stroke of a finger from y0 to y1 (page pixels, top is 0), then held, then lifted.
async function stroke(page, y0, y1, holdMs) {
  const x = width / 2;
  await page.touchscreen.touchStart(x, y0);
  for (let i = 1; i <= 10; ++i) {
    await page.touchscreen.touchMove(x, y0 + ((y1 - y0) * i) / 10);
    await sleep(40);
  }
  await sleep(holdMs);
  await page.touchscreen.touchEnd();
  await sleep(150);
}

// Strokes in one direction until the spacing passes `beyond` (a climb shortens it, a dive
// lengthens it); the strokes also close the first level's tips. Returns the lines after `from`.
async function dragUntil(page, from, y0, y1, passed) {
  for (let i = 0; i < 12; ++i) {
    await stroke(page, y0, y1, 700);
    const lines = await trace(page);
    if (passed(spacings(lines.slice(from)))) return lines;
  }
  return null;
}

async function framesPerSecond(page, seconds) {
  // Frames counted in one-second windows; the median is the figure.
  const rates = await page.evaluate((n) => new Promise((resolve) => {
    const counts = [];
    let frames = 0;
    let start = performance.now();
    function tick(now) {
      ++frames;
      if (now - start >= 1000) {
        counts.push((frames * 1000) / (now - start));
        frames = 0;
        start = now;
      }
      if (counts.length < n) requestAnimationFrame(tick);
      else resolve(counts);
    }
    requestAnimationFrame(tick);
  }), seconds);
  rates.sort((a, b) => a - b);
  return rates[Math.floor(rates.length / 2)];
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

async function load(page, url) {
  const opened = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.rimewayReadyMs !== undefined, { timeout: 120000 });
  // Tap-to-start: the level is shown under its intro camera and waits for the first tap.
  const lines = await waitFor(page, 'the level opening', (l) => l.some((j) => j.k === 'camera' && j.name === 'IntroCam'), 120);
  return { lines, tapToStartMs: Date.now() - opened };
}

async function main() {
  for (const f of ['index.html', 'rimeway.js', 'rimeway.wasm', 'rimeway.data'])
    if (!fs.existsSync(path.join(site, f))) fail(`${path.join(site, f)} is missing: run scripts/web first`);
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/?trace`;
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=user-gesture-required', `--window-size=${width},${height}`];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(out, 'profile-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, userDataDir: profile,
    headless: true, protocolTimeout: 180000 });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

    const first = await load(page, url);
    const readyMs = await page.evaluate(() => window.rimewayReadyMs);
    const attempt = (lines) => lines.find((j) => j.k === 'prefs' && j.key === 'Attempt Level001');
    if (!attempt(first.lines)) fail('the first load stored no attempt count');

    // The tap that starts the race.
    await page.touchscreen.tap(width / 2, height / 2);
    let lines = await waitFor(page, 'ONLevelStart', (l) => l.some((j) => j.k === 'event' && j.name === 'ONLevelStart'), 20);
    console.log('browser-test: the tap started the level');
    const sound = await page.evaluate(() => Module.soundStates());
    if (!sound.length || sound.some((state) => state !== 'running')) fail(`after the tap the sound is ${sound.join(', ') || 'not made'}`);

    // Up the screen the road climbs and its points come closer; down it dives and they part.
    const before = lines.length;
    lines = await dragUntil(page, before, height * 0.65, height * 0.3, (s) => s.some((v) => v < 0.235));
    if (!lines) fail('dragging up never shortened the spacing below 0.235');
    const climb = spacings(lines.slice(before));
    if (climb.some((v) => v > 0.26)) fail('dragging up lengthened the spacing past 0.26');
    const turned = lines.length;
    await page.screenshot({ path: path.join(out, 'race.png') });
    console.log(`browser-test: dragging up shortened the spacing to ${Math.min(...climb).toFixed(3)}`);
    const fps = await framesPerSecond(page, 7);
    lines = await dragUntil(page, turned, height * 0.3, height * 0.8, (s) => s.some((v) => v > 0.26));
    if (!lines) fail('dragging down never lengthened the spacing past 0.26');
    console.log(`browser-test: dragging down lengthened it to ${Math.max(...spacings(lines.slice(turned))).toFixed(3)}`);
    const heap = await page.evaluate(() => Module.HEAP8.length);
    const drawn = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);

    // The attempt count is a preference kept in the data folder: after a reload it is read back.
    await sleep(1000);
    const second = await load(page, url);
    const again = attempt(second.lines);
    if (!again || again.value !== attempt(first.lines).value + 1)
      fail(`after the reload the attempt count is ${again && again.value}, not ${attempt(first.lines).value + 1}`);
    console.log(`browser-test: after the reload the stored attempt count went on to ${again.value}`);
    if (errors.length) fail(`the page logged errors: ${errors.slice(0, 3).join(' | ')}`);

    const gz = ['index.html', 'rimeway.js', 'rimeway.wasm', 'rimeway.data'].map((f) => [f, gzipSize(path.join(site, f))]);
    const total = gz.reduce((sum, [, n]) => sum + n, 0);
    const mb = (n) => (n / 1048576).toFixed(2);
    console.log(`browser-test: figures at ${width}x${height}: ready ${Math.round(readyMs)} ms, ` +
      `tap-to-start ${first.tapToStartMs} ms after the page opened, ${fps.toFixed(1)} frames per second (median, drawn at ${drawn}), ` +
      `wasm heap ${mb(heap)} MB, gzipped ${gz.map(([f, n]) => `${f} ${mb(n)}`).join(', ')}, total ${mb(total)} MB`);
    console.log(`browser-test: screenshot ${path.relative(root, path.join(out, 'race.png'))}`);
    console.log('browser-test: PASS');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => fail(e && e.stack ? e.stack : String(e)));
