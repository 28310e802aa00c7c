// The end-to-end test of the web build: what a player does, in Debian's chromium through
// playwright-core, on a phone-sized page (390 x 844 at device pixel ratio 3, touch): the title
// screen, the level map, level 1 from its start dialog, its guided swap with the mouse and every
// further swap with a finger's drag, the back key twice (settings dialog open, then closed), the
// daily check-in against the game web service and again with the service down, the page resized
// mid-level, the level played to its end dialog, a reload that keeps the score, stars and coins,
// the loading progress on a slow line and a failed download's message, and a start without any
// network once the service worker kept the game. A console error or a
// script error fails it. The game runs at three times its speed (?speed=3) to keep the run short.
//
//   node web/e2e.mjs [--site DIR] [--shots DIR] [--service-binary PATH]
// Exit status: 0 passed, 1 failed, 77 skipped (no web build to test).
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";


const here = path.dirname(fileURLToPath(import.meta.url));
// Level 1's first star, from the catalogue the game ships.
const levelOneStar = Number(
  readFileSync(path.join(here, "../assets/share/candy/share/stage.xml"), "utf8")
    .match(/<stageid>1<\/stageid>[\s\S]*?<onestar>(\d+)<\/onestar>/)[1]);
const root = path.resolve(here, "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = path.resolve(option("--site", path.join(root, "build/web/site")));
const shots = path.resolve(option("--shots", path.join(root, "build/web/e2e")));
const serviceBinary = option("--service-binary", path.join(root, "build/debug/server/brisk-service"));
const browserPath = process.env.BRISK_CHROMIUM || "/usr/bin/chromium";
// A phone held upright, and the same phone turned on its side.
const viewport = { width: 390, height: 844 };
const resized = { width: 844, height: 390 };
const designWidth = 320;
const speed = 3;

if (!existsSync(path.join(site, "game.wasm"))) {
  console.log(`web e2e: no web build in ${site} (scripts/build.sh web); skipped`);
  process.exit(77);
}
if (!existsSync(browserPath)) {
  console.log(`web e2e: no chromium at ${browserPath} (scripts/setup.sh installs it); skipped`);
  process.exit(77);
}
if (!existsSync(serviceBinary)) {
  console.log(`web e2e: no game web service at ${serviceBinary} (scripts/build.sh debug); skipped`);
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
const scratch = mkdtempSync(path.join(os.tmpdir(), "brisk-web-e2e-"));

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
  return ok;
};

// A child that prints its address on its first lines; resolves with the first match of `pattern`.
function startChild(command, argv, pattern) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, argv, { stdio: ["ignore", "pipe", "ignore"] });
    child.on("error", reject);
    child.stdout.setEncoding("utf8");
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(pattern);
      if (m) resolve({ child, match: m[1] });
    });
    child.on("exit", (code) => reject(new Error(`${path.basename(command)} ended (${code})`)));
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

async function mouseDrag(page, from, to) {
  const a = await designToPage(page, from.x, from.y);
  const b = await designToPage(page, to.x, to.y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 6 });
  await page.mouse.up();
}

// A finger's drag (touch events through the DevTools protocol: playwright itself only taps).
async function fingerDrag(page, cdp, from, to, steps = 6) {
  const a = await designToPage(page, from.x, from.y);
  const b = await designToPage(page, to.x, to.y);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [a] });
  for (let i = 1; i <= steps; i++) {
    const p = { x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [p] });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// A finger's tap (touch events).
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

// The swap the page probe finds best on the open level ({a, b} in design points), or null.
async function findSwap(page) {
  const s = await page.evaluate(() => window.Module.ccall("brisk_find_swap", "string", [], []));
  if (!s) return null;
  const [x1, y1, x2, y2] = s.split(",").map(Number);
  return { a: { x: x1, y: y1 }, b: { x: x2, y: y2 } };
}

// Until the open level takes a move again (the last one has played out).
const waitForStillBoard = (page, timeout = 30000) =>
  page.waitForFunction(() => window.Module.ccall("brisk_find_swap", "string", [], []) !== "", null,
    { timeout, polling: 50 });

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
// Settings store values are kept with their type's letter first ("i120").
const storedInt = (values, key, fallback = 0) => Number(String(values[`brisk/${key}`] || `i${fallback}`).replace(/^\D/, ""));
// A new profile's coins before anything is stored.
const kFirstCoins = 50;

const drawingBuffer = (page) => page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height }));

const serviceDb = path.join(scratch, "service.db");
const service = await startChild(serviceBinary, ["serve", "--port", "0", "--sqlite", serviceDb], /listening on (\d+)/);
const pageServer = await startChild("python3",
  [path.join(here, "serve.py"), site, "--port", "0", "--service", `http://127.0.0.1:${service.match}`],
  /serving (http:\/\/\S+)/);
const url = pageServer.match;
let serviceUp = true;
const stopService = () => {
  serviceUp = false;
  service.child.kill();
};
// The children and the scratch folder go with the test, however it ends.
process.on("exit", () => {
  service.child.kill();
  pageServer.child.kill();
  rmSync(scratch, { recursive: true, force: true });
});

let browser, page;
try {
  browser = await chromium.launch({
    executablePath: browserPath,
    // No GPU here: WebGL runs on SwiftShader. Sound may start without a gesture.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required"],
  });
  const context = await browser.newContext({ viewport, deviceScaleFactor: 3, hasTouch: true });
  page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => {
    if (m.type() !== "error") return;
    // The browser's own line for a failed exchange with the game web service: the game handles
    // those (the service is stopped on purpose below); any other console error is a fault.
    if (/^Failed to load resource/.test(m.text()) && /\/service\//.test(m.location().url || "")) return;
    errors.push(m.text());
  });

  // Load: the title screen is up, its drawing buffer capped below the phone's 3.66 pixels a point.
  const started = Date.now();
  await page.goto(`${url}?speed=${speed}`);
  await waitForLog(page, /^I\/brisk: screen MainScene$/);
  console.log(`web e2e: title screen in ${Date.now() - started} ms`);
  const buffer = await drawingBuffer(page);
  check(buffer.w <= 2 * designWidth && buffer.w > viewport.width,
    `the drawing buffer is capped (${buffer.w} x ${buffer.h} at ratio 3)`);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(shots, "01-title.png") });
  // The title's music file comes with the files after the title's: it starts once they are in.
  const music = await page.waitForFunction(() => {
    const a = window.Module && Module.briskAudio;
    return a && a.music && !a.music.paused && a.music.currentTime > 0;
  }, null, { timeout: 30000 }).then(() => true, () => false);
  check(music, "the title's music plays once every asset file is in");

  // Title -> level map -> level 1's start dialog -> level 1.
  let mark = await logLength(page);
  await press(page, "lbStart");
  await waitForLog(page, /^I\/brisk: screen LevelLayer$/, 60000, mark);
  await page.waitForTimeout(400);
  await page.screenshot({ path: path.join(shots, "02-map.png") });
  // The daily check-in from the map's coins, against the service: coins are paid once.
  const coinsBefore = storedInt(await storage(page), "coins", kFirstCoins);
  mark = await logLength(page);
  await press(page, "layerButtons", 1);
  await waitForLog(page, /^I\/brisk: screen CheckinLayer$/, 30000, mark);
  mark = await logLength(page);
  await press(page, "nodes", 1);
  await page.waitForFunction((c) => Number(String(localStorage.getItem("brisk/coins") || "i0").slice(1)) > c,
    coinsBefore, { timeout: 30000 }).catch(() => {});
  const coinsPaid = storedInt(await storage(page), "coins");
  check(coinsPaid > coinsBefore, `the check-in against the service paid coins (${coinsBefore} -> ${coinsPaid})`);
  await page.screenshot({ path: path.join(shots, "06-checkin.png") });
  // With the service down, the same button says the network failed and pays nothing.
  stopService();
  await page.waitForTimeout(1200); // the button is usable again once the toast went
  mark = await logLength(page);
  await press(page, "nodes", 1);
  const down = await waitForLog(page, /error buffer: HTTP 502/, 30000, mark).catch(() => "");
  check(down !== "", `with the service down the check-in failed as the page server said (${down || "no line"})`);
  check(storedInt(await storage(page), "coins") === coinsPaid, "and paid nothing");
  await page.screenshot({ path: path.join(shots, "07-checkin-service-down.png") });
  mark = await logLength(page);
  await press(page, "nodes", 0);
  await waitForLog(page, /^I\/brisk: screen LevelLayer$/, 30000, mark);

  // Level 1 is the first item of the map's first page, 70 points from the left.
  const h = await designHeight(page);
  mark = await logLength(page);
  await tap(page, 70, h - 35 - Math.floor(h / 2 - 170));
  await waitForLog(page, /^I\/brisk: screen LevelDetailLayer$/, 60000, mark);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(shots, "03-level-1-start.png") });
  mark = await logLength(page);
  await press(page, "layerButtons", 1);
  await waitForLog(page, /^I\/brisk: screen GameScene$/, 60000, mark);
  const opened = await waitForLog(page, /^I\/brisk: level 1: moves left \d+/, 60000, mark);
  const movesBefore = Number(opened.match(/moves left (\d+)/)[1]);
  check(movesBefore > 1, `level 1 opened from the map (${movesBefore} moves)`);

  // Level 1 opens with the swap guide; its cut-out holds the move: the top-left piece goes right.
  const cut = await waitForLog(page, /GuideLayer: lb: [\d.]+,[\d.]+, rt: [\d.]+,[\d.]+/, 60000, mark);
  const [lbx, , rtx, rty] = cut.match(/[\d.]+/g).map(Number);
  const cell = (rtx - lbx) / 2;
  await page.waitForTimeout(400); // the guide's panel has slid in
  await page.screenshot({ path: path.join(shots, "04-level-1.png") });
  mark = await logLength(page);
  const from = { x: lbx + cell / 2, y: rty - cell / 2 };
  // The game swaps once a drag has gone 35 points; a hand goes a little further.
  await mouseDrag(page, from, { x: from.x + 40, y: from.y });
  check(/swapCandy/.test(await waitForLog(page, /swapCandy candy/, 30000, mark).catch(() => "")),
    "the mouse's drag on the canvas swapped two pieces");
  const after = await waitForLog(page, new RegExp(`^I/brisk: level 1: moves left ${movesBefore - 1}, score [1-9]`), 30000, mark)
    .catch(() => "");
  check(after !== "", `the move was played: ${after || "no line with " + (movesBefore - 1) + " moves left and a score"}`);

  // The back key twice: the level's settings dialog opens, then closes again.
  await waitForStillBoard(page);
  mark = await logLength(page);
  await page.keyboard.press("Escape");
  const back = await waitForLog(page, /^I\/brisk: screen GameSetting$/, 30000, mark).catch(() => "");
  check(back !== "", "Escape, the back key, opened the level's settings dialog");
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(shots, "05-back-key.png") });
  mark = await logLength(page);
  await page.keyboard.press("Escape");
  const closed = await waitForLog(page, /^I\/brisk: screen GameScene$/, 30000, mark).catch(() => "");
  check(closed !== "", "Escape again closed the dialog and went back to the level");

  // Back on the map as a player who has been through the guides (their progress is in the
  // profile): level 1 again, with its start dialog, this time played to its end.
  await page.evaluate(() => localStorage.setItem("brisk/gl", "i999"));
  await page.reload();
  await waitForLog(page, /^I\/brisk: screen MainScene$/);
  check(storedInt(await storage(page), "coins") === coinsPaid, "the coins of the check-in were kept across a reload");
  mark = await logLength(page);
  await press(page, "lbStart");
  await waitForLog(page, /^I\/brisk: screen LevelLayer$/, 60000, mark);
  mark = await logLength(page);
  await tap(page, 70, h - 35 - Math.floor(h / 2 - 170));
  await waitForLog(page, /^I\/brisk: screen LevelDetailLayer$/, 60000, mark);
  mark = await logLength(page);
  await press(page, "layerButtons", 1);
  await waitForLog(page, /^I\/brisk: level 1: moves left \d+/, 60000, mark);
  await waitForStillBoard(page);

  // The page changes size mid-level: the canvas follows it, its drawing buffer stays at the
  // pictures' resolution, and the level goes on under the finger (below).
  const boxBefore = await page.locator("#canvas").boundingBox();
  await page.setViewportSize(resized);
  await page.waitForFunction((w) => Math.abs(Module.canvas.getBoundingClientRect().width - w) > 1, boxBefore.width,
    { timeout: 10000 }).catch(() => {});
  const boxAfter = await page.locator("#canvas").boundingBox();
  await page.waitForTimeout(200);
  const turned = await drawingBuffer(page);
  check(Math.round(boxAfter.width) !== Math.round(boxBefore.width) && turned.w <= 2 * designWidth &&
    turned.w >= Math.round(boxAfter.width),
    `the canvas followed the turned page (${Math.round(boxBefore.width)} -> ${Math.round(boxAfter.width)} CSS pixels wide, ` +
    `drawing buffer ${turned.w} x ${turned.h})`);
  await page.screenshot({ path: path.join(shots, "08-turned.png") });

  // The rest of the level by finger, the move that clears the most each time, to its end dialog.
  const ends = /^I\/brisk: screen (GameWinLayer|GameBack|GameFailLayer)$/;
  let fingerMoves = 0, fingerPlayed = 0;
  const deadline = Date.now() + 60000;
  mark = await logLength(page);
  let end = "";
  while (!end && Date.now() < deadline) {
    end = (await page.evaluate(([source, start]) => {
      const re = new RegExp(source);
      return (window.briskLog || []).slice(start).find((l) => re.test(l)) || "";
    }, [ends.source, mark]));
    if (end) break;
    const swap = await findSwap(page);
    if (!swap) {
      await page.waitForTimeout(50);
      continue;
    }
    const before = await logLength(page);
    // Past the neighbour's centre a little, as a finger goes.
    await fingerDrag(page, cdp, swap.a, { x: swap.a.x + (swap.b.x - swap.a.x) * 1.2, y: swap.a.y + (swap.b.y - swap.a.y) * 1.2 });
    fingerMoves++;
    if (await waitForLog(page, /swapCandy candy/, 5000, before).catch(() => "")) fingerPlayed++;
    await page.waitForTimeout(100);
  }
  check(fingerMoves > 0 && fingerPlayed === fingerMoves, `finger drags swapped pieces (${fingerPlayed} of ${fingerMoves})`);
  check(end !== "", `the level was played to its end dialog (${end.replace(/^.* screen /, "") || "none within a minute"})`);
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(shots, "09-level-end.png") });
  const scores = (await page.evaluate(() => window.briskLog)).filter((l) => /^I\/brisk: level 1: /.test(l));
  const finalScore = Number((scores.pop() || "score 0").match(/score (\d+)/)[1]);
  const won = /GameWinLayer/.test(end);

  // Reload: the profile in the browser's storage is read back, the same.
  const profile = await storage(page);
  await page.reload();
  await waitForLog(page, /^I\/brisk: screen MainScene$/);
  const reloaded = await storage(page);
  const lost = Object.keys(profile).filter((k) => reloaded[k] !== profile[k]);
  check(lost.length === 0, `the profile was kept across the reload${lost.length ? "; changed: " + lost.join(", ") : ""}`);
  check(storedInt(reloaded, "coins") >= coinsPaid && storedInt(reloaded, "coins") === storedInt(profile, "coins"),
    `the coins were kept (${storedInt(reloaded, "coins")})`);
  if (won) {
    check(storedInt(reloaded, "score1") === finalScore && finalScore >= levelOneStar,
      `the level's best score (${storedInt(reloaded, "score1")}, at least one star) was kept`);
    check(storedInt(reloaded, "ml", 1) >= 2, `the next level is open (${storedInt(reloaded, "ml", 1)})`);
  } else {
    check(storedInt(reloaded, "score1") < levelOneStar && storedInt(reloaded, "ml", 1) === 1,
      `a lost level keeps no stars and opens nothing (best ${storedInt(reloaded, "score1")}, newest level ${storedInt(reloaded, "ml", 1)})`);
  }

  // A first visit on a slow line shows the bytes of the total as they come; a download that
  // fails says which file and why. (A context of its own: no service worker answers there.)
  {
    const slow = await browser.newContext({ viewport, deviceScaleFactor: 3, hasTouch: true });
    const p = await slow.newPage();
    const net = await slow.newCDPSession(p);
    await net.send("Network.enable");
    await net.send("Network.emulateNetworkConditions",
      { offline: false, latency: 40, downloadThroughput: 200e3, uploadThroughput: 100e3 });
    // The title's package fails once the rest has come in part.
    await p.route("**/game-start.data", (route) =>
      setTimeout(() => route.fulfill({ status: 404, body: "not here" }).catch(() => {}), 1500));
    await p.goto(url);
    const progress = await p.waitForFunction(() => {
      const t = document.getElementById("message").textContent;
      return /^Loading… [\d.]+ of [\d.]+ MB$/.test(t) && !/^Loading… 0\.0 /.test(t) ? t : null;
    }, null, { timeout: 30000, polling: 20 }).then((h) => h.jsonValue(), () => "");
    check(progress !== "", `the page showed the download's progress (${progress || "never"})`);
    const failed = await p.waitForFunction(() => {
      const el = document.getElementById("status");
      return el.classList.contains("failed") ? el.textContent : null;
    }, null, { timeout: 30000 }).then((h) => h.jsonValue(), () => "");
    check(/game-start\.data.*404/.test(failed), `a failed download said what failed (${failed || "nothing"})`);
    await p.screenshot({ path: path.join(shots, "10-download-failed.png") });
    await slow.close();
  }

  // The runtime's script comes through a script tag, which cannot say why it failed: the page
  // asks again, and a script cut short is told from one that does not run.
  for (const [what, answer, expected] of [
    ["answers 404", (route) => route.fulfill({ status: 404, body: "not here" }), /game\.js failed: the server answered 404/],
    ["comes cut short", async (route) => {
      const whole = await (await route.fetch()).body();
      await route.fulfill({ status: 200, body: whole.subarray(0, 5000), headers: { "Content-Type": "text/javascript" } });
    }, /game\.js failed: it arrived incomplete or damaged/],
  ]) {
    const fresh = await browser.newContext({ viewport });
    const p = await fresh.newPage();
    await p.route("**/game.js", answer);
    await p.goto(url);
    const failed = await p.waitForFunction(() => {
      const el = document.getElementById("status");
      return el.classList.contains("failed") ? el.textContent : null;
    }, null, { timeout: 30000 }).then((h) => h.jsonValue(), () => "");
    check(expected.test(failed), `game.js that ${what} is said so (${failed || "nothing"})`);
    await fresh.close();
  }

  // Offline: the service worker kept the game on the first visit, so it starts without a server.
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 30000 })
    .catch(() => {});
  const kept = await page.evaluate(() => caches.keys());
  check(kept.some((k) => k.startsWith("brisk-")), `the service worker kept the game (${kept.join(", ") || "no cache"})`);
  pageServer.child.kill();
  await page.reload();
  const offline = await waitForLog(page, /^I\/brisk: screen MainScene$/, 60000).catch(() => "");
  check(offline !== "", "without any server the game started again from the kept files");
  if (offline) {
    mark = await logLength(page);
    await press(page, "lbStart");
    check(await waitForLog(page, /^I\/brisk: screen LevelLayer$/, 30000, mark).then(() => true, () => false),
      "and plays: its level map opened");
    await page.waitForTimeout(400);
    await page.screenshot({ path: path.join(shots, "11-offline-map.png") });
  }
  check(errors.length === 0, `no console or script errors${errors.length ? ": " + errors.join("; ") : ""}`);
} catch (e) {
  check(false, e.message);
} finally {
  // The page's log beside the screenshots, for whoever reads a failure.
  const log = page ? await page.evaluate(() => window.briskLog || []).catch(() => []) : [];
  writeFileSync(path.join(shots, "page-log.txt"), log.join("\n") + "\n");
  if (browser) await browser.close();
}

console.log(failures === 0 ? "web e2e: passed" : `web e2e: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
