// Where a frame's time goes in headless Chromium: starts a race in the browser build, then for a
// few seconds counts frames and measures the game's own work in each (the wasm main loop, GL
// calls included) and the CPU every Chromium process spent per frame. With SwiftShader the GPU
// process is the software rasteriser, so its figure is the drawing's cost, which, unlike the
// frame rate, holds up on a loaded machine.
//   node tests/web/frame-cost.mjs [BUILD-DIR] [QUERY] [SECONDS]
// e.g. node tests/web/frame-cost.mjs build/web dpr=1   (QUERY is added to the page's address)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const query = process.argv[3] || '';
const seconds = Number(process.argv[4] || 5);
const width = 540;
const height = 960;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await serve(site);

// Every process under the browser's, by the kind Chromium gives it (gpu-process, renderer, ...).
function cpuMsByKind(browserPid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid='], { encoding: 'utf8' })
    .trim().split('\n').map((line) => line.trim().split(/\s+/).map(Number));
  const family = new Set([browserPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of rows) {
      if (family.has(parent) && !family.has(pid)) {
        family.add(pid);
        grew = true;
      }
    }
  }
  const ticks = 1000 / 100; // ms per clock tick (USER_HZ)
  const byKind = {};
  for (const pid of family) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const kind = (/--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')) || [0, 'browser'])[1];
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      byKind[kind] = (byKind[kind] || 0) + (Number(fields[11]) + Number(fields[12])) * ticks;
    } catch {
      // gone meanwhile
    }
  }
  return byKind;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rimeway-frame-cost-'));
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--window-size=${width},${height}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
// The browser: $RIMEWAY_CHROMIUM, else chromium on the PATH. It is never downloaded.
const chromium = process.env.RIMEWAY_CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
const browser = await puppeteer.launch({ executablePath: chromium, args, userDataDir: profile, headless: true });
try {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.goto(`http://127.0.0.1:${server.address().port}/?trace${query ? '&' + query : ''}`);
  const traced = (name) => page.evaluate((n) => {
    try {
      return Module.FS.readFile('/tmp/trace.jsonl', { encoding: 'utf8' }).includes(n);
    } catch {
      return false;
    }
  }, name);
  for (let i = 0; i < 600 && !(await traced('"IntroCam"')); ++i) await sleep(100);
  await page.touchscreen.tap(width / 2, height / 2);
  for (let i = 0; i < 200 && !(await traced('"ONLevelStart"')); ++i) await sleep(100);
  await sleep(1000);

  const before = cpuMsByKind(browser.process().pid);
  const frame = await page.evaluate((s) => new Promise((resolve) => {
    let frames = 0;
    let busy = 0;
    let start = 0;
    Module.preMainLoop = () => { start = performance.now(); };
    Module.postMainLoop = () => { busy += performance.now() - start; };
    const t0 = performance.now();
    function tick() {
      ++frames;
      if (performance.now() - t0 < s * 1000) requestAnimationFrame(tick);
      else resolve({ fps: (frames * 1000) / (performance.now() - t0), gameMs: busy / frames,
        canvas: `${Module.canvas.width}x${Module.canvas.height}` });
    }
    requestAnimationFrame(tick);
  }), seconds);
  const after = cpuMsByKind(browser.process().pid);
  const frames = frame.fps * seconds;
  const perFrame = Object.keys(after).filter((k) => after[k] - (before[k] || 0) > 0)
    .map((k) => `${k} ${((after[k] - (before[k] || 0)) / frames).toFixed(1)}`).join(', ');
  console.log(`frame-cost: ${frame.fps.toFixed(1)} frames per second drawn at ${frame.canvas}; ` +
    `game's main loop ${frame.gameMs.toFixed(2)} ms a frame; CPU ms a frame: ${perFrame}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
