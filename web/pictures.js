// Linked into game.js ahead of the runtime (--pre-js). The pictures of the asset package are
// decoded by the browser, on its own threads, into ImageBitmaps that the engine uploads to WebGL
// (engine/src/platform/web/browser_pictures.cpp) instead of decoding them in wasm. They keep
// their .png names; the build packs them as WebP. Nothing waits for them: a picture is decoded
// from the moment the game loads it (its texture is made) or first draws it (the renderer tries
// again each frame until it is ready), and once
// the first frame is up (Module.briskDecodeRest) the others are decoded in the background, a few
// at a time, so later screens find theirs ready. A picture the browser cannot decode is logged and
// then handed to the game's own decoder (which takes PNG, not WebP).
Module.noImageDecoding = true;
Module.noAudioDecoding = true;
(function() {
  var bytesOf = {};   // path -> the file's bytes (a view into the package), until decoded
  var state = {};     // path -> "waiting", "decoding", "ready" or "failed"
  var bitmaps = {};   // path -> ImageBitmap
  var running = 0, queue = [];
  var inBackground = 4;
  function decode(path) {
    if (state[path] !== "waiting") return;
    state[path] = "decoding";
    running++;
    var bytes = bytesOf[path];
    var webp = bytes.length > 12 && String.fromCharCode(bytes[8], bytes[9], bytes[10], bytes[11]) === "WEBP";
    var blob = new Blob([bytes], {type: webp ? "image/webp" : "image/png"});
    createImageBitmap(blob, {premultiplyAlpha: "none", colorSpaceConversion: "none"}).then(function(bitmap) {
      bitmaps[path] = bitmap;
      state[path] = "ready";
    }, function() {
      state[path] = "failed";
      console.warn("W/web: the browser cannot decode " + path);
    }).then(function() {
      delete bytesOf[path];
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
    queue = Object.keys(state).filter(function(p) { return state[p] === "waiting"; });
    next();
  };
  Module.preloadPlugins = Module.preloadPlugins || [];
  Module.preloadPlugins.push({
    canHandle: function(name) {
      return typeof createImageBitmap === "function" && /\.png$/i.test(name);
    },
    handle: function(bytes, name, onload) {
      bytesOf[name] = bytes;
      state[name] = "waiting";
      onload(bytes);
    },
  });
})();
