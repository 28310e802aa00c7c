// Keeps the game's files, so that after one visit the game starts and plays without a network.
// One cache per build, filled whole at install or not at all: every file is fetched anew and
// checked against the hash the build wrote here, so a server caught halfway through a rebuild
// fails the install and the build cached before stays in use. The page is answered from this
// build's cache only; the game web service (service/) always goes to the network.
const BUILD = "BRISK_BUILD_ID";
const FILES = /*BRISK_FILES*/[];
const CACHE = "brisk-" + BUILD;

async function sha256(buffer) {
  const digest = await crypto.subtle.digest("SHA-256", buffer);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
}

async function fetchChecked(file) {
  // Revalidated, never taken from the HTTP cache unasked: an unchanged file costs a 304.
  const response = await fetch(file.url, { cache: "no-cache" });
  if (!response.ok) throw new Error(`${file.url}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  if (body.byteLength !== file.size || (await sha256(body)) !== file.sha256)
    throw new Error(`${file.url} is not this build's (the site is being rebuilt?)`);
  const type = response.headers.get("Content-Type") || "application/octet-stream";
  return new Response(body, { headers: { "Content-Type": type } });
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(FILES.map(fetchChecked));
    await caches.delete(CACHE);
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map((f, i) => cache.put(f.url, responses[i])));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("brisk-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const rel = url.pathname.slice(scope.pathname.length);
  if (rel.startsWith("service/")) return;
  const key = request.mode === "navigate" || rel === "" ? "index.html" : rel;
  if (!FILES.some((f) => f.url === key)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(key);
    return hit || fetch(request);
  })());
});
