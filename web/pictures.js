// Inlined into the page (web/finish_site.mjs). The pictures of the asset packages are decoded by
// the browser, on its own threads, into ImageBitmaps that the engine uploads to WebGL
// (engine/src/platform/web/browser_pictures.cpp) instead of decoding them in wasm. They keep
// their .png names; the build packs them as WebP. The title's pictures are decoded from the
// moment their package comes, while the game's code compiles and its runtime starts, and main()
// waits for them (Module.briskWhenTitlePictures); any other from the moment the game loads it
// (its texture is made) or first draws it (the renderer tries again each frame until it is
// ready), and once the first frame is up (Module.briskDecodeRest) the others are decoded in the
// background, a few at a time, so later screens find theirs ready. A picture the browser cannot
// decode is logged and then handed to the game's own decoder (which takes PNG, not WebP).
(function() {
  var bytesOf = {};   // path -> the file's bytes (a view into its package), until decoded
  var blobOf = new WeakMap();  // a package's bytes -> the package as a Blob
  var state = {};     // path -> "waiting", "decoding", "ready" or "failed"
  var bitmaps = {};   // path -> ImageBitmap
  var running = 0, queue = [];
  var inBackground = 4;
  var decodeRest = false;
  var title = {};     // the title's pictures still being decoded
  var whenTitle = [];
  function decode(path) {
    if (state[path] !== "waiting") return;
    state[path] = "decoding";
    running++;
    var b = bytesOf[path];
    var webp = b.length > 12 && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50;
    // One Blob a package, made when its first picture is decoded (making one copies the bytes
    // out of the page, a turn of its thread each); each picture is a slice of it.
    if (!blobOf.has(b.buffer)) blobOf.set(b.buffer, new Blob([b.buffer]));
    var blob = blobOf.get(b.buffer).slice(b.byteOffset, b.byteOffset + b.length, webp ? "image/webp" : "image/png");
    createImageBitmap(blob, {premultiplyAlpha: "none", colorSpaceConversion: "none"}).then(function(bitmap) {
      bitmaps[path] = bitmap;
      state[path] = "ready";
    }, function() {
      state[path] = "failed";
      console.warn("W/web: the browser cannot decode " + path);
    }).then(function() {
      if (title[path]) {
        delete title[path];
        if (!Object.keys(title).length) {
          window.briskTitlePicturesAt = performance.now();
          var list = whenTitle;
          whenTitle = [];
          list.forEach(function(f) { f(); });
        }
      }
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
  // Runs f once the title's pictures are decoded (at once when they are, or when the browser
  // decodes none). web/packages.js holds main() for it: the browser's decoding needs turns of
  // the page's thread (reading each picture, handing it over), which main(), one long turn,
  // would otherwise hold up until after the first frame.
  Module.briskWhenTitlePictures = function(f) {
    if (Object.keys(title).length) whenTitle.push(f);
    else f();
  };
  Module.briskDecodeRest = function() {
    decodeRest = true;
    queue = Object.keys(state).filter(function(p) { return state[p] === "waiting"; });
    next();
  };
  // The pictures of a package as read (web/package_reader.js): decoded now (the title's), or
  // when asked for or idle.
  Module.briskPicturesOf = function(pack, now) {
    if (typeof createImageBitmap !== "function") return;
    pack.files.forEach(function(f) {
      if (!/\.png$/i.test(f.path)) return;
      bytesOf[f.path] = f.bytes;
      if (now) title[f.path] = true;
      state[f.path] = "waiting";
      if (now) decode(f.path);
      else if (decodeRest) queue.push(f.path);
    });
    next();
  };
})();
