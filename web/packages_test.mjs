#!/usr/bin/env node
// The asset packages from end to end without a browser: web/pack_assets.py packs a small tree,
// web/package_reader.js reads the result as the page does, web/packages.js mounts it into a
// stand-in of the runtime's file system. Checks that the title's files are there before main()
// may run and the rest only once asked for, that what waits for the rest (music) runs then, that
// a file of the rest opened too early is named, and that a damaged package is refused with what
// is wrong.
//
//   node web/packages_test.mjs
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const here = path.dirname(fileURLToPath(import.meta.url));
const reader = readFileSync(path.join(here, "package_reader.js"), "utf8");
const mounter = readFileSync(path.join(here, "packages.js"), "utf8");
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) failures++;
}

// A runtime with what packages.js uses: a file system that records its files, run dependencies
// and the pre-run stage.
function runtime() {
  const files = new Map();
  const deps = new Set();
  const log = [];
  const Module = {
    briskPackages: {},
    briskFailed: (m) => log.push(["failed", m]),
    briskLogLine: (level, line) => log.push([level, line]),
  };
  const FS = {
    mkdirTree() {},
    createDataFile(dir, name, bytes) { files.set(`${dir}/${name}`, Buffer.from(bytes).toString()); },
    open(p) { return { p }; },
  };
  const context = vm.createContext({
    Module, FS, console, TextDecoder, Uint8Array, DataView, ArrayBuffer, Error, JSON,
    addRunDependency: (d) => deps.add(d),
    removeRunDependency: (d) => deps.delete(d),
  });
  vm.runInContext(reader, context);
  vm.runInContext(mounter, context);
  // The page reads a package as it comes and hands it over as read.
  const read = (name, bytes) => Module.briskUnpack(name, new Uint8Array(bytes).buffer);
  return { Module, FS, files, deps, log, read, preRun: () => Module.preRun.forEach((f) => f()) };
}

const tmp = mkdtempSync(path.join(os.tmpdir(), "brisk-packages-"));
try {
  const tree = path.join(tmp, "tree"), site = path.join(tmp, "site");
  for (const [f, text] of [["MainScene.ui", "<title/>"], ["font/title.fnt", "title font"],
                           ["font/title_1.fnt", "second page"], ["sounds/bg1.mp3", "music"],
                           ["LevelLayer.ui", "<map/>"]]) {
    mkdirSync(path.dirname(path.join(tree, f)), { recursive: true });
    writeFileSync(path.join(tree, f), text);
  }
  const list = path.join(tmp, "first.txt");
  writeFileSync(list, "# the title\nMainScene.ui\nfont/title*   # both pages\nzh fonts/*.ttc\n");
  const pack = (l = list) => spawnSync("python3", [path.join(here, "pack_assets.py"), tree, l, site], { encoding: "utf8" });
  const packed = pack();
  check(packed.status === 0, `the tree packs (${(packed.stderr || packed.stdout).trim()})`);
  const start = readFileSync(path.join(site, "game-start.data"));
  const rest = readFileSync(path.join(site, "game-rest.data"));

  {
    const r = runtime();
    r.Module.briskPackages["game-start.data"] = r.read("game-start.data", start);
    r.preRun();
    check(r.deps.size === 0, "main() may run once the title's package is mounted");
    check([...r.files.keys()].sort().join() === "/assets/MainScene.ui,/assets/font/title.fnt,/assets/font/title_1.fnt",
      `the title's package holds the listed files, globs and all (${[...r.files.keys()].join(" ")})`);
    check(r.Module.briskAllFiles === false, "the rest is not yet in");
    let musicStarted = false;
    r.Module.briskWhenAllFiles(() => { musicStarted = true; });
    r.FS.open("/assets/LevelLayer.ui", 0);
    check(r.log.some(([level, line]) => level === "error" && line.includes("/assets/LevelLayer.ui") && line.includes("first_package.txt")),
      "a file of the rest opened too early is named as an error");
    r.Module.briskGivePackage("game-rest.data", r.read("game-rest.data", rest));
    check(!r.files.has("/assets/LevelLayer.ui") && !musicStarted, "the rest waits until it is asked for (after the first frame)");
    r.Module.briskWantRest();
    check(r.files.get("/assets/sounds/bg1.mp3") === "music" && r.files.get("/assets/LevelLayer.ui") === "<map/>",
      "the rest mounts with its bytes when asked for");
    check(r.Module.briskAllFiles === true && musicStarted, "then everything waiting for it runs");
  }

  {
    // A level opened directly: main() waits for both packages, whichever comes first.
    const r = runtime();
    r.Module.briskRestWanted = true;
    r.preRun();
    r.Module.briskGivePackage("game-rest.data", r.read("game-rest.data", rest));
    check(r.deps.size === 2, "with a level opened directly main() waits for both packages");
    r.Module.briskGivePackage("game-start.data", r.read("game-start.data", start));
    check(r.deps.size === 0 && r.Module.briskAllFiles === true && r.files.size === 5, "and runs once both are mounted");
  }

  // Damaged packages: nothing of them is believed.
  const header = (bytes) => JSON.parse(bytes.subarray(12, 12 + bytes.readUInt32LE(8)).toString());
  const withHeader = (bytes, edit) => {
    const h = edit(header(bytes));
    const head = Buffer.from(JSON.stringify(h));
    const len = Buffer.alloc(4);
    len.writeUInt32LE(head.length);
    return Buffer.concat([bytes.subarray(0, 8), len, head, bytes.subarray(12 + bytes.readUInt32LE(8))]);
  };
  for (const [what, bytes, says] of [
    ["cut short", start.subarray(0, start.length - 3), /bad entry/],
    ["cut inside its header", start.subarray(0, 20), /cut short/],
    ["not a package", Buffer.from("<!doctype html><title>404</title>"), /not a package/],
    ["a path out of /assets", withHeader(start, (h) => { h.files[0][0] = "/assets/../etc/passwd"; return h; }), /bad entry/],
    ["with a damaged header", Buffer.concat([start.subarray(0, 12), Buffer.from("{]"), start.subarray(14)]), /damaged header/],
    ["a negative size", withHeader(start, (h) => { h.files[0][1] = -1; return h; }), /bad entry/],
    ["bytes past its files", Buffer.concat([start, Buffer.from("x")]), /past its last file/],
  ]) {
    let said = "";
    try {
      runtime().read("game-start.data", bytes);
    } catch (e) {
      said = e.message;
    }
    check(says.test(said), `a package ${what} is refused (${said || "taken"})`);
  }

  writeFileSync(list, "MainScene.ui\nscreens/Gone.ui\n");
  const gone = pack();
  check(gone.status !== 0 && /screens\/Gone\.ui/.test(gone.stderr), `a listed file the tree lacks stops the build (${gone.stderr.trim()})`);
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
console.log(failures === 0 ? "web packages: passed" : `web packages: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
