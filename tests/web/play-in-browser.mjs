// The browser build played in headless Chromium (run by scripts/test-web):
//  1. a fresh profile loads the page; a touch on "Accept" (the browser's own touch events)
//     accepts the terms and lets the sound start; the daily reward popup opens over the start
//     popup of level 1 and is collected and closed by taps; the page's pictures of both popups are
//     compared with the native GLES frames of the same states, and the canvas follows a change of
//     the window's size (at most 9:16 wide);
//  2. the page reloads with the bot playing level 1 on the player's saved data through injected
//     pointer input (the reward collected before the reload is not paid again); its result line is
//     read from the console and must be a win;
//  3. the page reloads listing the saved data: the win, the accepted terms and the collected day
//     are still there.
// With --figures-level N it also plays level N to report the frame rate and the work per frame.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith('--')) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : '']);
    return acc;
  }, []),
);
const pageDir = path.resolve(args['page-dir']);
const nativeStart = path.resolve(args['native-start']);
const nativeDaily = args['native-daily'] ? path.resolve(args['native-daily']) : '';
const outDir = path.resolve(args.out);
const nodeModules = path.resolve(args['node-modules']);
// The player's saved data in the page: SDL's folder for the game, on the IndexedDB mount.
const dataDir = '/libsdl/suction-strike';
const figuresLevel = args['figures-level'] === undefined ? -1 : Number(args['figures-level']);
const { chromium } = createRequire(path.join(nodeModules, 'noop.js'))('playwright-core');
fs.mkdirSync(outDir, { recursive: true });

function fail(why) {
  console.error(`test-web: FAILED: ${why}`);
  process.exitCode = 1;
  throw new Error(why);
}

// The browser from PATH (or SS_CHROMIUM): no browser is downloaded.
function findChromium() {
  if (process.env.SS_CHROMIUM) return process.env.SS_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  fail('no chromium on PATH (set SS_CHROMIUM)');
}

// The page's folder on 127.0.0.1, on a free port.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
const server = http.createServer((req, res) => {
  const file = path.join(pageDir, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
  if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/suction-strike.html`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ss-web-profile-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(),
  headless: true,
  viewport: { width: 540, height: 960 },
  deviceScaleFactor: 1,
  hasTouch: true,
  // Software WebGL (SwiftShader) for the page of our own build, on a machine with no GPU.
  args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const page = context.pages()[0] || (await context.newPage());
let lines = [];
page.on('console', (m) => lines.push(m.text()));
page.on('pageerror', (e) => lines.push(`page error: ${e.message}`));
fs.writeFileSync(path.join(outDir, 'console.log'), '');
const keepLog = () => fs.appendFileSync(path.join(outDir, 'console.log'), lines.join('\n') + '\n');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitForLine(re, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const hit = lines.find((l) => re.test(l));
    if (hit) return hit;
    const broken = lines.find((l) => l.startsWith('page error:') || /Aborted\(|RuntimeError/.test(l));
    if (broken) fail(`${what}: the page broke: ${broken}`);
    if (Date.now() > end) fail(`${what}: no console line matching ${re} within ${seconds} s`);
    await sleep(50);
  }
}
async function open(query) {
  keepLog();
  lines = [];
  const start = Date.now();
  await page.goto(base + query, { waitUntil: 'load' });
  return start;
}

// Compares two PNGs in the page (the browser decodes them): the mean difference per channel and
// the share of pixels that differ clearly (more than 24 in some channel), as the native tests do.
async function compare(aFile, bFile) {
  const a = fs.readFileSync(aFile).toString('base64');
  const b = fs.readFileSync(bFile).toString('base64');
  return page.evaluate(
    async ([a, b]) => {
      const load = async (d) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + d;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, c.width, c.height);
      };
      const [x, y] = [await load(a), await load(b)];
      if (x.width !== y.width || x.height !== y.height)
        return { size: `${x.width}x${x.height} against ${y.width}x${y.height}` };
      let total = 0, off = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(x.data[i + c] - y.data[i + c]);
          total += d;
          worst = Math.max(worst, d);
        }
        if (worst > 24) ++off;
      }
      const n = x.width * x.height;
      return { mean: total / (n * 3), offShare: off / n };
    },
    [a, b],
  );
}

// The page's picture now against the native GLES frame of the same state.
async function matchesNative(name, what, nativeFile) {
  const webFile = path.join(outDir, `web-${name}.png`);
  await page.screenshot({ path: webFile });
  const diff = await compare(webFile, nativeFile);
  if (diff.size) fail(`the page's picture of ${what} is ${diff.size}`);
  console.log(`test-web: ${what} against the native GLES frame: mean difference ${diff.mean.toFixed(2)} per channel, ` +
    `${(diff.offShare * 100).toFixed(2)}% of pixels clearly different (${webFile} against ${nativeFile})`);
  // Both draw the same scene with the same shaders; rasterisers differ at edges and in blending.
  if (diff.mean > 3 || diff.offShare > 0.03) fail(`the page draws ${what} unlike the native GLES frame`);
}

let failed = false;
try {
  // 1. Fresh profile: the terms, tapped through by a touch of the browser's own.
  const loadStart = await open('');
  await waitForLine(/scene 'Loader' loaded/, 120, 'loading the page');
  // "Accept" is at the middle of the terms popup, 0.604 of the height down (the popup's layout
  // on a 540 x 960 canvas); tapped again until the start popup shows, since the popup fades in.
  // A tap that lands while the popup still fades in is lost: tap again, but never once the game
  // scene is on its way (a tap there would start the level).
  const accepted = () => lines.some((l) => /scene 'Game' loaded|start popup of level 1 shown/.test(l));
  for (let tries = 0; tries < 10 && !accepted(); ++tries) {
    await sleep(1000);
    if (!accepted()) await page.touchscreen.tap(270, 580);
    for (let i = 0; i < 40 && !accepted(); ++i) await sleep(100);
  }
  await waitForLine(/start popup of level 1 shown/, 30, 'accepting the terms');
  const toStart = (Date.now() - loadStart) / 1000;
  console.log(`test-web: start popup (terms tapped): ${toStart.toFixed(1)} s after the page began to load`);
  // A fresh install gets the daily reward over the start popup: when the native run saw it, the
  // page shows it too, and the player collects it with a tap on "collect!" (the middle of the
  // canvas, 0.698 of the height down), then closes it with a second tap on the same button.
  await sleep(1000);  // the popups settle, as the bot lets them before its pictures
  if (nativeDaily) {
    await matchesNative('daily', 'the daily reward popup', nativeDaily);
    const collected = () => lines.some((l) => /daily reward of day 1 collected/.test(l));
    for (let tries = 0; tries < 5 && !collected(); ++tries) {
      await page.touchscreen.tap(270, 670);
      for (let i = 0; i < 20 && !collected(); ++i) await sleep(100);
    }
    await waitForLine(/daily reward of day 1 collected/, 1, 'collecting the daily reward');
    await sleep(800);
    await page.touchscreen.tap(270, 670);
    await sleep(1500);  // the popup closes; the start popup settles
  }
  await matchesNative('start', 'the start popup', nativeStart);
  // Browsers start sound only after a tap: the tap on "Accept" was it.
  const audio = await page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  console.log(`test-web: sound after the first tap: ${audio}`);
  if (audio !== 'running') fail(`the sound did not start on the first tap (${audio})`);
  // The canvas, and the game's drawing size with it, follow the window; a window wider than the
  // portrait game (a desktop browser) gets it in the middle at 9:16.
  for (const [width, height, want] of [[432, 768, '432x768'], [1280, 720, '405x720'], [540, 960, '540x960']]) {
    await page.setViewportSize({ width, height });
    let size = '';
    for (let i = 0; i < 40 && size !== want; ++i) {
      await sleep(100);
      size = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
    }
    console.log(`test-web: canvas after the window became ${width}x${height}: ${size}`);
    if (size !== want) fail(`the canvas did not follow the window (${want} wanted)`);
  }

  // 2. The bot plays level 1 (the terms are saved from step 1).
  // The bot keeps to a fresh folder of its own unless it is given the player's.
  await open(`?bot&level=0&data-dir=${encodeURIComponent(dataDir)}`);
  // A picture of the play for a person to look at (real time: not the native frames).
  await waitForLine(/start popup of level 1 shown/, 120, 'the bot reaching the start popup');
  await sleep(6000);
  if (!lines.some((l) => /^level 0: /.test(l))) await page.screenshot({ path: path.join(outDir, 'web-level.png') });
  const result = await waitForLine(/^level 0: /, 300, 'the bot playing level 1');
  console.log(result);
  if (!/^level 0: win,/.test(result)) fail('the bot did not win level 1 in the browser');
  // The reward collected by taps before this reload was saved with it: it is not paid again.
  if (lines.some((l) => /daily reward of day \d+ collected/.test(l)))
    fail('the daily reward collected before the reload was offered again');
  await waitForLine(/frame loop: /, 30, 'the end of the run');
  for (let i = 0; i < 100 && (await page.evaluate(() => Module.savedDataSyncing)); ++i) await sleep(100);

  // 3. A reload still has the win, the accepted terms and the day collected.
  await open('?list-saves');
  const wins = await waitForLine(/^WinsCount \(text\) = /, 60, 'listing the saved data after a reload');
  const terms = await waitForLine(/^LicenseAccept \(int\) = /, 5, 'listing the saved data after a reload');
  const days = await waitForLine(/^Meta\.Daily\.LEarnCount \(int\) = /, 5, 'listing the saved data after a reload');
  console.log(`test-web: after a reload: ${wins}; ${terms}; ${days}`);
  if (wins !== 'WinsCount (text) = 1' || terms !== 'LicenseAccept (int) = 1' || days !== 'Meta.Daily.LEarnCount (int) = 1')
    fail('the win, the accepted terms or the collected daily reward did not survive the reload');

  if (figuresLevel >= 0) {
    // The frame rate as a player gets it (real time, drawn with software WebGL) ...
    await open(`?bot&level=${figuresLevel}`);
    const line = await waitForLine(new RegExp(`^level ${figuresLevel}: `), 600, `the bot playing level ${figuresLevel + 1}`);
    const loop = await waitForLine(/frame loop: /, 30, 'the end of the run');
    const frames = Number(/(\d+) frames/.exec(loop)[1]);
    const wall = Number(/wall ([\d.]+) s/.exec(line)[1]);
    console.log(`test-web: figures: ${line}; ${(frames / wall).toFixed(1)} frames per second; ` +
      `${/[\d.]+ ms of work per frame/.exec(loop)[0]}`);
    // ... and the game's own work per frame, headless with the fixed frame time, beside the
    // native headless run of the same level (the same frames when both builds agree).
    await open(`?headless&bot&level=${figuresLevel}`);
    const hLine = await waitForLine(new RegExp(`^level ${figuresLevel}: `), 900, 'the headless bot run');
    const hLoop = await waitForLine(/frame loop: /, 30, 'the end of the run');
    const webMs = Number(/([\d.]+) ms of work per frame/.exec(hLoop)[1]);
    console.log(`test-web: figures: headless in the page: ${hLine}; ${/\d+ frames, [\d.]+ ms of work per frame/.exec(hLoop)[0]}`);
    if (args['native-headless-ms']) {
      const nativeMs = Number(args['native-headless-ms']);
      console.log(`test-web: figures: native headless ${nativeMs} ms of work per frame: the page takes ` +
        `${(webMs / nativeMs).toFixed(2)} times the native frame CPU`);
    }
  }
} catch (e) {
  failed = true;
  if (!process.exitCode) console.error(`test-web: FAILED: ${e.message}`);
} finally {
  keepLog();
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (failed) process.exit(1);
console.log('test-web: passed');
