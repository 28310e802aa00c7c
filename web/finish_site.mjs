// Finishes build/web/site after the link: writes the page, the service worker and the web app
// manifest from web/ with this build's facts in them (an id made of the files' hashes, each
// file's size and SHA-256), and a brotli (.br) and a gzip (.gz) twin of every file worth it,
// which web/serve.py sends with their Content-Encoding.
//
//   node web/finish_site.mjs SITE_DIR
import { createHash } from "node:crypto";
import { existsSync, readFileSync, renameSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, "../build/web/site"));

// What the game is made of; the service worker keeps these and the page counts them.
const gameFiles = ["game.js", "game.wasm", "game-start.data", "game-rest.data"];
// The large icon only matters when the game is installed, online: it is not kept.
const keptFiles = [...gameFiles, "manifest.webmanifest", "icon-192.png"];
// Compressed twins: text and the game; PNG icons are compressed already.
const twinned = ["index.html", "sw.js", "manifest.webmanifest", ...gameFiles];

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// Written beside and renamed, so a server reading the site never sees half a file.
function writeAtomically(file, bytes) {
  writeFileSync(file + ".part", bytes);
  renameSync(file + ".part", file);
}

function fill(template, values) {
  let out = readFileSync(path.join(here, template), "utf8");
  for (const [mark, value] of Object.entries(values)) {
    if (!out.includes(mark)) throw new Error(`${template} has no ${mark}`);
    out = out.split(mark).join(value);
  }
  return out;
}

// The single package of older builds, replaced by game-start.data and game-rest.data.
for (const stale of ["game.data", "game.data.br", "game.data.gz"])
  if (existsSync(path.join(site, stale))) unlinkSync(path.join(site, stale));

writeAtomically(path.join(site, "manifest.webmanifest"), readFileSync(path.join(here, "manifest.webmanifest")));
const files = keptFiles.filter((f) => existsSync(path.join(site, f))).map((f) => {
  const bytes = readFileSync(path.join(site, f));
  return { url: f, size: bytes.length, sha256: sha256(bytes) };
});
for (const f of gameFiles)
  if (!files.some((k) => k.url === f)) throw new Error(`finish_site: ${f} missing in ${site}`);
const id = sha256(files.map((f) => f.url + " " + f.sha256).join("\n")).slice(0, 16);
const sizes = Object.fromEntries(files.filter((f) => gameFiles.includes(f.url)).map((f) => [f.url, f.size]));

// The page's own scripts go into it: it reads the title's package and decodes its pictures
// before the game's script is there.
const pageScripts = ["package_reader.js", "pictures.js"].map((f) => readFileSync(path.join(here, f), "utf8")).join("\n");
const page = fill("index.html", {
  "/*BRISK_BUILD*/null": JSON.stringify({ id, sizes }),
  "/*BRISK_PAGE_SCRIPTS*/": pageScripts,
});
writeAtomically(path.join(site, "index.html"), page);
files.unshift({ url: "index.html", size: Buffer.byteLength(page), sha256: sha256(page) });
writeAtomically(path.join(site, "sw.js"),
  fill("sw.js", { '"BRISK_BUILD_ID"': JSON.stringify(id), "/*BRISK_FILES*/[]": JSON.stringify(files) }));

let wire = 0;
for (const name of twinned) {
  const file = path.join(site, name);
  const bytes = readFileSync(file);
  const br = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
    },
  });
  const gz = zlib.gzipSync(bytes, { level: 9 });
  for (const [suffix, packed] of [[".br", br], [".gz", gz]]) {
    // A twin no smaller than the file is not worth a Content-Encoding.
    if (packed.length < bytes.length) writeAtomically(file + suffix, packed);
    else if (existsSync(file + suffix)) unlinkSync(file + suffix);
  }
  if (gameFiles.includes(name)) wire += Math.min(br.length, bytes.length);
}
const total = gameFiles.reduce((n, f) => n + statSync(path.join(site, f)).size, 0);
console.log(`finish_site: build ${id}: ${(total / 1e6).toFixed(2)} MB of game files, ` +
  `${(wire / 1e6).toFixed(2)} MB with brotli`);
