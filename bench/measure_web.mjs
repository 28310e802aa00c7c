#!/usr/bin/env node
// Measurements of the web build in Debian's chromium (headless, WebGL on SwiftShader), both pages
// served by web/serve.py on loopback:
//
//   node bench/measure_web.mjs [--site build/web/site] [--against OTHER_SITE] [--runs 9]
//                              [--only first,bytes,cascade,opens]
//
//   first    the first drawn frame after navigation, the game's against a bare WebGL page that
//            draws one quad (bench/bare_webgl.html), in turns in one run, each in a fresh browser
//            context (nothing cached); the game's time split into the arrival of the files the
//            title needs, the title's pictures decoded, the runtime's start, the first frame and
//            the rest of the files mounted.
//            Median and minimum over the runs. --against: a second build (another branch's
//            site) measured in the same turns, so two builds compare within one run.
//   bytes    what a first visit moves over the wire (body bytes as the server sent them, the
//            service worker's fetches included), file by file, and what a second visit moves
//   cascade  frame times while the moves of a level play out at 390 x 844 CSS pixels, at device
//            pixel ratio 3 (with the build's cap on the drawing buffer, at the pictures' 2 pixels a
//            point, uncapped) and 1: moves chosen by the page probe (brisk_find_swap), dragged
//            with a finger, frames timed by requestAnimationFrame until the board is still
//   opens    the files the game opened before its title's first frame, for a new player and for
//            one past the guides, each marked whether game-start.data holds it (what
//            web/first_package.txt must list); not run unless asked for
//
// Times depend on the machine and its load: compare figures of one run, never across runs.
import { spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = path.resolve(option("--site", path.join(root, "build/web/site")));
const against = option("--against", "") ? path.resolve(option("--against", "")) : "";
const runs = Number(option("--runs", "9"));
const only = option("--only", "first,bytes,cascade").split(",");
const browserPath = process.env.BRISK_CHROMIUM || "/usr/bin/chromium";
if (!existsSync(path.join(site, "game.wasm"))) {
  console.error(`measure_web: no web build in ${site} (scripts/build.sh web)`);
  process.exit(1);
}
const { chromium } = await import(path.join(root, "web/node_modules/playwright-core/index.mjs"));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const ms = (x) => `${Math.round(x)} ms`;

// serve.py on a free port; its answers ("serve: GET /path STATUS BYTES [coding]") are kept.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const proc = spawn("python3", [path.join(root, "web/serve.py"), dir, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
    const answers = [];
    let err = "";
    proc.stderr.setEncoding("utf8");
    proc.stderr.on("data", (chunk) => {
      err += chunk;
      let nl;
      while ((nl = err.indexOf("\n")) >= 0) {
        const m = err.slice(0, nl).match(/^serve: (\S+) (\S+) (\d+) (\d+)(?: (\S+))?$/);
        if (m) answers.push({ path: m[2], status: Number(m[3]), bytes: Number(m[4]), coding: m[5] || "" });
        err = err.slice(nl + 1);
      }
    });
    proc.stdout.setEncoding("utf8");
    proc.stdout.on("data", (d) => {
      const m = d.match(/serving (http:\/\/\S+)/);
      if (m) resolve({ proc, url: m[1], answers });
    });
    proc.on("exit", (code) => reject(new Error(`serve.py ended (${code})`)));
  });
}

const bareDir = mkdtempSync(path.join(os.tmpdir(), "brisk-bare-"));
copyFileSync(path.join(here, "bare_webgl.html"), path.join(bareDir, "index.html"));
const game = await serve(site);
const bare = await serve(bareDir);
const other = against ? await serve(against) : null;
const browser = await chromium.launch({
  executablePath: browserPath,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required"],
});
const cleanUp = () => {
  game.proc.kill();
  bare.proc.kill();
  if (other) other.proc.kill();
  rmSync(bareDir, { recursive: true, force: true });
};
process.on("exit", cleanUp);

async function firstFrame(which) {
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  const page = await context.newPage();
  try {
    // The page says when it is done on its console: asking it from here (waitForFunction) would
    // run the driver's script on the page's thread in the middle of the start it measures.
    await page.addInitScript(() => {
      const done = () => (window.Module && Module.briskFirstFrameAt && window.briskAllFilesAt) || window.bareFirstFrameAt;
      const check = () => (done() ? console.debug("measure_web: drawn") : setTimeout(check, 10));
      check();
    });
    const drawn = page.waitForEvent("console", { predicate: (m) => m.text() === "measure_web: drawn", timeout: 60000 });
    await page.goto({ game: game.url, bare: bare.url, other: other && other.url }[which]);
    await drawn;
    return await page.evaluate(() => {
      // What the title needs; the rest comes after (game-rest.data).
      const arrived = performance.getEntriesByType("resource")
        .filter((e) => /game(\.js|\.wasm|-start\.data)$/.test(e.name)).map((e) => e.responseEnd);
      return {
        first: window.Module ? Module.briskFirstFrameAt : window.bareFirstFrameAt,
        files: arrived.length ? Math.max(...arrived) : 0,
        runtime: window.briskStartedAt || 0,
        pictures: window.briskTitlePicturesAt || 0,
        rest: window.briskAllFilesAt || 0,
      };
    });
  } finally {
    await context.close();
  }
}

if (only.includes("first")) {
  const builds = other ? ["game", "other"] : ["game"];
  const t = { bare: [] };
  for (const b of builds) t[b] = { first: [], files: [], runtime: [], pictures: [], rest: [], start: [] };
  for (let i = 0; i < runs; i++) {
    // In turns, each order reversed every other round, so that none always meets a warmer machine.
    const order = ["bare", ...builds];
    for (const which of i % 2 ? order.reverse() : order) {
      const r = await firstFrame(which);
      if (which === "bare") {
        t.bare.push(r.first);
        continue;
      }
      const g = t[which];
      g.first.push(r.first);
      g.files.push(r.files);
      g.runtime.push(r.runtime);
      g.pictures.push(r.pictures);
      g.rest.push(r.rest);
      g.start.push(r.first - r.runtime);
    }
  }
  console.log(`first frame (${runs} runs each, in turns; median / min):`);
  console.log(`  bare WebGL page   ${ms(median(t.bare))} / ${ms(Math.min(...t.bare))}`);
  for (const b of builds) {
    const g = t[b];
    const ratio = median(g.first) / median(t.bare);
    const name = b === "game" ? path.relative(root, site) || site : path.relative(root, against) || against;
    console.log(`  game ${name}`);
    console.log(`    first frame ${ms(median(g.first))} / ${ms(Math.min(...g.first))}   ${ratio.toFixed(2)} x the bare page`);
    console.log(`    the title's files arrived ${ms(median(g.files))}; runtime started ${ms(median(g.runtime))}; ` +
      `the title's pictures decoded ${g.pictures.some((x) => x) ? ms(median(g.pictures)) : "(not told)"}; every file in ${ms(median(g.rest))}`);
    console.log(`    the runtime's start to the first frame (main() and the game's start) ${ms(median(g.start))} / ${ms(Math.min(...g.start))}`);
  }
}

if (only.includes("bytes")) {
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  const page = await context.newPage();
  const from = game.answers.length;
  await page.goto(game.url);
  await page.waitForFunction("window.Module && Module.briskFirstFrameAt", null, { timeout: 60000 });
  // The service worker keeps the files once the game runs: its fetches belong to the first visit.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
  const first = game.answers.slice(from);
  const again = game.answers.length;
  await page.reload();
  await page.waitForFunction("window.Module && Module.briskFirstFrameAt", null, { timeout: 60000 });
  const second = game.answers.slice(again);
  await context.close();
  const sum = (list) => list.reduce((n, a) => n + a.bytes, 0);
  console.log(`bytes over the wire, first visit: ${(sum(first) / 1e6).toFixed(2)} MB in ${first.length} answers`);
  const byPath = {};
  for (const a of first) {
    const k = `${a.path} ${a.status}${a.coding ? " " + a.coding : ""}`;
    byPath[k] = (byPath[k] || 0) + a.bytes;
  }
  for (const [k, n] of Object.entries(byPath).sort((a, b) => b[1] - a[1])) console.log(`  ${k.padEnd(34)} ${n}`);
  console.log(`second visit: ${sum(second)} bytes in ${second.length} answers (${second.map((a) => a.path).join(" ") || "none"})`);
}

// A finger's drag in page pixels through the DevTools protocol (playwright has taps only).
async function fingerDrag(cdp, a, b, steps = 6) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y }] });
  for (let i = 1; i <= steps; i++) {
    const p = { x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [p] });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

async function cascade(ratio, level, moves, sharpness = 0) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: ratio, hasTouch: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  // A player past the guides: the level's first moves are the player's own.
  await page.addInitScript(() => localStorage.setItem("brisk/gl", "i999"));
  try {
    await page.goto(`${game.url}?level=${level}${sharpness ? "&sharpness=" + sharpness : ""}`);
    const swapAt = () => page.evaluate(() => Module.ccall("brisk_find_swap", "string", [], []));
    await page.waitForFunction(() => window.Module && Module.ccall && Module.ccall("brisk_find_swap", "string", [], []) !== "",
      null, { timeout: 60000, polling: 100 });
    const buffer = await page.evaluate(() => `${Module.canvas.width} x ${Module.canvas.height}`);
    const frames = [];
    let span = 0;
    for (let m = 0; m < moves; m++) {
      const swap = await swapAt();
      if (!swap) break;
      const [x1, y1, x2, y2] = swap.split(",").map(Number);
      const box = await page.locator("#canvas").boundingBox();
      const s = box.width / 320;
      const toPage = (x, y) => ({ x: box.x + x * s, y: box.y + box.height - y * s });
      await page.evaluate(() => {
        window.briskFrames = [];
        const tick = (t) => {
          window.briskFrames.push(t);
          if (window.briskFrames) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      const a = toPage(x1, y1), b = toPage(x2, y2);
      // Past the piece's neighbour a little, as a finger does.
      await fingerDrag(cdp, a, { x: a.x + (b.x - a.x) * 1.2, y: a.y + (b.y - a.y) * 1.2 });
      await page.waitForTimeout(300);
      await page.waitForFunction(() => Module.ccall("brisk_find_swap", "string", [], []) !== "", null,
        { timeout: 30000, polling: 100 }).catch(() => {});
      const times = await page.evaluate(() => {
        const t = window.briskFrames;
        window.briskFrames = null;
        return t;
      });
      for (let i = 1; i < times.length; i++) frames.push(times[i] - times[i - 1]);
      if (times.length > 1) span += times[times.length - 1] - times[0];
    }
    return { buffer, frames, span };
  } finally {
    await context.close();
  }
}

if (only.includes("cascade")) {
  console.log("cascade at 390 x 844 CSS pixels (level 19, 4 moves; frame intervals):");
  // The build's cap, the pictures' own 2 pixels a point, and no cap at all (ratio 3 is 3.66).
  for (const [ratio, sharpness, what] of [[3, 0, "capped"], [3, 2, "at 2 px/pt"], [3, 8, "uncapped"], [1, 0, ""]]) {
    const { buffer, frames, span } = await cascade(ratio, 19, 4, sharpness);
    // Frames over the time they took (a slow browser may hand several callbacks one timestamp).
    const sorted = [...frames].sort((a, b) => a - b);
    const p90 = sorted[Math.floor(sorted.length * 0.9)] || NaN;
    console.log(`  ratio ${ratio} ${what.padEnd(10)} drawing buffer ${buffer}: ${frames.length} frames in ` +
      `${(span / 1000).toFixed(1)} s, ${((frames.length * 1000) / span).toFixed(1)} fps; 90th percentile frame ${p90.toFixed(1)} ms`);
  }
}

if (only.includes("opens")) {
  // The title package's file list, from its header (web/pack_assets.py).
  const pack = readFileSync(path.join(site, "game-start.data"));
  const head = JSON.parse(pack.subarray(12, 12 + pack.readUInt32LE(8)).toString("utf8"));
  const inFirst = new Set(head.files.map((f) => f[0]));
  for (const [who, guides] of [["a new player", ""], ["a player past the guides", "i999"]]) {
    const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
    const page = await context.newPage();
    if (guides) await page.addInitScript((gl) => localStorage.setItem("brisk/gl", gl), guides);
    await page.goto(game.url);
    await page.waitForFunction("window.Module && Module.briskFirstFrameAt", null, { timeout: 60000 });
    const opened = await page.evaluate(() => Module.briskOpenedEarly);
    await context.close();
    console.log(`files opened before the title's first frame, ${who}:`);
    for (const f of opened)
      if (f.startsWith("/assets/")) console.log(`  ${inFirst.has(f) ? "in game-start.data " : "NOT IN game-start.data"}  ${f}`);
  }
}

await browser.close();
cleanUp();
