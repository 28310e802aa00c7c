// Linked into game.js ahead of the runtime (--pre-js). The pictures of the asset packages are
// decoded by the browser, on its own threads, into ImageBitmaps that the engine uploads to WebGL
// (engine/src/platform/web/browser_pictures.cpp) instead of decoding them in wasm. They keep
// their .png names; the build packs them as WebP. Nothing waits for them: the title's pictures
// are decoded from the moment their package comes (web/packages.js), any other from the moment
// the game loads it (its texture is made) or first draws it (the renderer tries again each frame
// until it is ready), and once the first frame is up (Module.briskDecodeRest) the others are
// decoded in the background, a few at a time, so later screens find theirs ready. A picture the
// browser cannot decode is logged and then handed to the game's own decoder (which takes PNG, not
// WebP).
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
  // A picture of a package (web/packages.js), as a Blob of its type: decoded now, or when asked for or idle.
  Module.briskPictureArrived = function(path, blob, now) {
    if (typeof createImageBitmap !== "function" || !/\.png$/i.test(path)) return;
    blobOf[path] = blob;
    state[path] = "waiting";
    if (now) decode(path);
    else if (decodeRest) {
      queue.push(path);
      next();
    }
  };
})();
