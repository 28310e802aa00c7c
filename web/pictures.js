// Linked into game.js ahead of the runtime (--pre-js). The pictures of the asset package are
// decoded by the browser while the package is unpacked, on the browser's own threads and side by
// side, into ImageBitmaps kept by path in Module.briskPictures; the engine uploads them to WebGL
// from there (engine/src/platform/web/browser_pictures.cpp) instead of decoding in wasm. They
// keep their .png names; the build packs them as WebP. A picture the browser cannot decode stays
// a file only, and the game decodes it if it can (PNG) or shows it blank and logs it (WebP).
Module.noImageDecoding = true;
Module.noAudioDecoding = true;
Module.briskPictures = {};
Module.preloadPlugins = Module.preloadPlugins || [];
Module.preloadPlugins.push({
  canHandle: function(name) {
    return typeof createImageBitmap === "function" && /\.png$/i.test(name);
  },
  handle: function(bytes, name, onload) {
    var webp = bytes.length > 12 && String.fromCharCode(bytes[8], bytes[9], bytes[10], bytes[11]) === "WEBP";
    var blob = new Blob([bytes], {type: webp ? "image/webp" : "image/png"});
    createImageBitmap(blob, {premultiplyAlpha: "none", colorSpaceConversion: "none"}).then(function(bitmap) {
      Module.briskPictures[name] = bitmap;
      onload(bytes);
    }, function() {
      console.warn("web: the browser cannot decode " + name);
      onload(bytes);
    });
  },
});
