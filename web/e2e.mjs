// The end-to-end test of the web build: serves build/web/site on a loopback port, opens it in
// Debian's chromium through playwright-core, starts the game from the title screen, opens level 1
// from the map (finger taps), plays a swap with the mouse on the canvas, presses the back key,
// and checks through the page's log and screenshots that the move was played and that the
// profile in the browser's storage is still there after a reload.
//
//   node web/e2e.mjs [--site DIR] [--shots DIR]
// Exit status: 0 passed, 1 failed, 77 skipped (no web build to test).
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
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
const shots = path.resolve(option("--shots", path.join(root, "build/web/e2e")));
const browserPath = process.env.BRISK_CHROMIUM || "/usr/bin/chromium";
// The page's size: a phone held upright.
const viewport = { width: 450, height: 800 };
const designWidth = 320;

if (!existsSync(path.join(site, "game.wasm"))) {
  console.log(`web e2e: no web build in ${site} (scripts/build.sh web); skipped`);
  process.exit(77);
}
if (!existsSync(browserPath)) {
  console.log(`web e2e: no chromium at ${browserPath} (scripts/setup.sh installs it); skipped`);
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  console.log("web e2e: no playwright-core (cd web && npm ci); skipped");
  process.exit(77);
}
mkdirSync(shots, { recursive: true });

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
  return ok;
};

// The page server, on a free loopback port.
function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(here, "serve.py"), site, "--port", "0"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    server.on("error", reject);
    server.stdout.setEncoding("utf8");
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/serving (http:\/\/\S+)/);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error(`serve.py ended (${code})`)));
  });
}

// Waits until a line of the page's log matches; returns the line.
async function waitForLog(page, pattern, timeout = 60000, from = 0) {
  const handle = await page.waitForFunction(
    ([source, start]) => {
      const re = new RegExp(source);
      return (window.briskLog || []).slice(start).find((l) => re.test(l)) || null;
    },
    [pattern.source, from],
    { timeout, polling: 50 },
  );
  return handle.jsonValue();
}

const logLength = (page) => page.evaluate(() => (window.briskLog || []).length);

// Design points (320 wide, y up from the bottom) to page coordinates on the canvas.
async function designToPage(page, x, y) {
  const box = await page.locator("#canvas").boundingBox();
  const scale = box.width / designWidth;
  return { x: box.x + x * scale, y: box.y + box.height - y * scale };
}

async function drag(page, from, to) {
  const a = await designToPage(page, from.x, from.y);
  const b = await designToPage(page, to.x, to.y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
}

// A finger's tap (touch events); the swap below is played with the mouse.
async function tap(page, x, y) {
  const p = await designToPage(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}

// Presses a named member of the topmost dialog or screen, where the game says it is.
async function press(page, name, tag = -1) {
  const where = await page.evaluate(
    ([n, t]) => window.Module.ccall("brisk_member_centre", "string", ["string", "number"], [n, t]),
    [name, tag],
  );
  if (!where) throw new Error(`no member ${name}${tag >= 0 ? " " + tag : ""} on the screen`);
  const [x, y] = where.split(",").map(Number);
  await tap(page, x, y);
}

// The screen's height in design points.
async function designHeight(page) {
  const box = await page.locator("#canvas").boundingBox();
  return (box.height * designWidth) / box.width;
}

const storage = (page) =>
  page.evaluate(() => {
    const out = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      out[k] = localStorage.getItem(k);
    }
    return out;
  });

const { server, url } = await startServer();
// The server goes with the test, however the test ends.
process.on("exit", () => server.kill());
let browser, page;
try {
  browser = await chromium.launch({
    executablePath: browserPath,
    // No GPU here: WebGL runs on SwiftShader. Sound may start without a gesture.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required"],
  });
  page = await browser.newPage({ viewport, hasTouch: true });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  let downloaded = 0;
  page.on("response", async (r) => {
    if (/\/game\.(js|wasm|data)$/.test(r.url())) {
      const body = await r.body().catch(() => Buffer.alloc(0));
      downloaded += body.length;
    }
  });

  // Load: the title screen is up.
  const started = Date.now();
  await page.goto(url);
  await waitForLog(page, /^I\/brisk: screen MainScene$/);
  const loadMs = Date.now() - started;
  const files = ["game.js", "game.wasm", "game.data"].map((f) => statSync(path.join(site, f)).size);
  const total = files.reduce((a, b) => a + b, 0);
  console.log(`web e2e: title screen in ${loadMs} ms; download ${(total / 1048576).toFixed(2)} MB ` +
    `(game.js ${files[0]}, game.wasm ${files[1]}, game.data ${files[2]} bytes; ${downloaded} bytes fetched)`);
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(shots, "01-title.png") });
  const fresh = await storage(page);

  // Title -> level map -> level 1's start dialog -> level 1.
  let mark = await logLength(page);
  await press(page, "lbStart");
  await waitForLog(page, /^I\/brisk: screen LevelLayer$/, 60000, mark);
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(shots, "02-map.png") });
  // Level 1 is the first item of the map's first page, 70 points from the left.
  const h = await designHeight(page);
  mark = await logLength(page);
  await tap(page, 70, h - 35 - Math.floor(h / 2 - 170));
  await waitForLog(page, /^I\/brisk: screen LevelDetailLayer$/, 60000, mark);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(shots, "03-level-1-start.png") });
  mark = await logLength(page);
  await press(page, "layerButtons", 1);
  await waitForLog(page, /^I\/brisk: screen GameScene$/, 60000, mark);
  const opened = await waitForLog(page, /^I\/brisk: level 1: moves left \d+/, 60000, mark);
  const movesBefore = Number(opened.match(/moves left (\d+)/)[1]);
  check(true, `level 1 opened from the map (${movesBefore} moves)`);

  // Level 1 opens with the swap guide; its cut-out holds the move: the top-left piece goes right.
  const cut = await waitForLog(page, /GuideLayer: lb: [\d.]+,[\d.]+, rt: [\d.]+,[\d.]+/, 60000, mark);
  const [lbx, , rtx, rty] = cut.match(/[\d.]+/g).map(Number);
  const cell = (rtx - lbx) / 2;
  await page.waitForTimeout(800); // the guide's panel has slid in
  await page.screenshot({ path: path.join(shots, "04-level-1.png") });
  mark = await logLength(page);
  const from = { x: lbx + cell / 2, y: rty - cell / 2 };
  // The game swaps once a drag has gone 35 points; a finger's drag goes a little further.
  await drag(page, from, { x: from.x + 40, y: from.y });

  check(/swapCandy/.test(await waitForLog(page, /swapCandy candy/, 30000, mark).catch(() => "")),
    "the drag on the canvas swapped two pieces");
  const after = await waitForLog(page, new RegExp(`^I/brisk: level 1: moves left ${movesBefore - 1}, score [1-9]`), 30000, mark)
    .catch(() => "");
  check(after !== "", `the move was played: ${after || "no line with " + (movesBefore - 1) + " moves left and a score"}`);
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(shots, "05-after-swap.png") });
  // The back key (Escape) in a level opens its settings dialog.
  mark = await logLength(page);
  await page.keyboard.press("Escape");
  const back = await waitForLog(page, /^I\/brisk: screen GameSetting$/, 30000, mark).catch(() => "");
  check(back !== "", "Escape, the back key, opened the level's settings dialog");
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(shots, "06-back-key.png") });
  const profile = await storage(page);
  const played = Object.keys(profile).filter((k) => profile[k] !== fresh[k]);
  check(played.length > 0, `playing wrote the profile to the browser's storage (${played.join(", ")})`);

  // Reload: the same storage is read back, and the game starts again from it.
  mark = 0;
  await page.reload();
  await waitForLog(page, /^I\/brisk: screen MainScene$/);
  const reloaded = await storage(page);
  const lost = Object.keys(profile).filter((k) => reloaded[k] !== profile[k]);
  check(lost.length === 0, `the profile was kept across the reload${lost.length ? "; changed: " + lost.join(", ") : ""}`);
  await press(page, "lbStart");
  await waitForLog(page, /^I\/brisk: screen LevelLayer$/);
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(shots, "07-map-after-reload.png") });
  check(errors.length === 0, `no script errors${errors.length ? ": " + errors.join("; ") : ""}`);
} catch (e) {
  check(false, e.message);
} finally {
  // The page's log beside the screenshots, for whoever reads a failure.
  const log = page ? await page.evaluate(() => window.briskLog || []).catch(() => []) : [];
  writeFileSync(path.join(shots, "page-log.txt"), log.join("\n") + "\n");
  if (browser) await browser.close();
  server.kill();
}

console.log(failures === 0 ? "web e2e: passed" : `web e2e: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
