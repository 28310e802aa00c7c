// Inlined into the page (web/finish_site.mjs). The pictures of the asset packages are decoded by
// the browser, on its own threads, into ImageBitmaps that the engine uploads to WebGL
// (engine/src/platform/web/browser_pictures.cpp) instead of decoding them in wasm. They keep
// their .png names; the build packs them as WebP. Nothing waits for them: the title's pictures
// are decoded from the moment their package comes, before the runtime starts (the browser reads
// and decodes them while the game's code compiles and runs), any other from the moment the game
// loads it (its texture is made) or first draws it (the renderer tries again each frame until it
// is ready), and once the first frame is up (Module.briskDecodeRest) the others are decoded in the
// background, a few at a time, so later screens find theirs ready. A picture the browser cannot
// decode is logged and then handed to the game's own decoder (which takes PNG, not WebP).
(function() {
  var blobOf = {};    // path -> the file as a Blob (a slice of its package's), until decoded
  var state = {};     // path -> "waiting", "decoding", "ready" or "failed"
  var bitmaps = {};   // path -> ImageBitmap
  var running = 0, queue = [];
  var inBackground = 4;
  var decodeRest = false;
  function decode(path) {
    if (state[path] !== "waiting") return;
    state[path] = "decoding";
    running++;
    createImageBitmap(blobOf[path], {premultiplyAlpha: "none", colorSpaceConversion: "none"}).then(function(bitmap) {
      bitmaps[path] = bitmap;
      state[path] = "ready";
    }, function() {
      state[path] = "failed";
      console.warn("W/web: the browser cannot decode " + path);
    }).then(function() {
      delete blobOf[path];
      running--;
      next();
    });
  }
  function next() {
    while (running < inBackground && queue.length) decode(queue.shift());
  }
  // 2: ready to upload, 1: being decoded (ask again next frame), 0: not the browser's.
  Module.briskPictureState = function(path) {
    var s = state[path];
    if (s === "waiting") decode(path);
    return s === "ready" ? 2 : s === "waiting" || s === "decoding" ? 1 : 0;
  };
  Module.briskPicture = function(path) { return bitmaps[path] || null; };
  Module.briskDecodeRest = function() {
    decodeRest = true;
    queue = Object.keys(state).filter(function(p) { return state[p] === "waiting"; });
    next();
  };
  // The pictures of a package as read (web/package_reader.js), as slices of its Blob: decoded
  // now (the title's), or when asked for or idle.
  Module.briskPicturesOf = function(pack, blob, now) {
    if (typeof createImageBitmap !== "function") return;
    pack.files.forEach(function(f) {
      if (!/\.png$/i.test(f.path)) return;
      var b = f.bytes;
      var webp = b.length > 12 && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50;
      blobOf[f.path] = blob.slice(f.at, f.at + b.length, webp ? "image/webp" : "image/png");
      state[f.path] = "waiting";
      if (now) decode(f.path);
      else if (decodeRest) queue.push(f.path);
    });
    next();
  };
})();
