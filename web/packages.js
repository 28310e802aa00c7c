// Linked into game.js ahead of the runtime (--pre-js). Mounts the asset packages the page fetched
// (web/pack_assets.py writes them) into the runtime's file system under /assets, without a copy:
// game-start.data, what the title screen opens, before main() runs; game-rest.data once the
// title's first frame is up, so that its unpacking never delays that frame. The page hands them
// over as {buffer: ArrayBuffer, blob: Blob} of the same bytes, in Module.briskPackages before the
// runtime is there, or with Module.briskGivePackage(name, package) after.
// Until the rest is in, Module.briskAllFiles is false (the engine holds the player's input) and a
// file of the rest the game opens is logged as an error naming it: web/first_package.txt lacks it.
(function() {
  var given = Module.briskPackages || {};  // name -> {buffer, blob}, until mounted
  var fsReady = false;   // the runtime's file system exists (its pre-run stage came)
  var startMounted = false;
  var later = {};        // path -> true: the rest's files, from the first package's header
  var whenAll = [];
  var restHeld = false;  // main() waits for the rest too (a level opened directly)
  Module.briskAllFiles = false;
  Module.briskOpenedEarly = [];  // the files the game opened before its first frame

  // A package is checked before anything of it is believed: it comes from the network.
  function unpack(name, buffer) {
    if (!(buffer instanceof ArrayBuffer)) throw new Error(name + " did not arrive");
    var bytes = new Uint8Array(buffer);
    var magic = "BRISKPK1";
    var ok = bytes.length >= 12;
    for (var i = 0; ok && i < 8; i++) ok = bytes[i] === magic.charCodeAt(i);
    if (!ok) throw new Error(name + " is not a package of this game");
    var headLength = new DataView(buffer).getUint32(8, true);
    if (12 + headLength > bytes.length) throw new Error(name + " is cut short");
    var header;
    try {
      header = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + headLength)));
    } catch (e) {
      throw new Error(name + " has a damaged header");
    }
    var at = 12 + headLength, files = [];
    (header.files || []).forEach(function(entry) {
      var path = entry[0], size = entry[1];
      if (typeof path !== "string" || path.indexOf("/assets/") !== 0 || /(^|\/)\.\.?(\/|$)/.test(path) ||
          typeof size !== "number" || size < 0 || size % 1 || at + size > bytes.length)
        throw new Error(name + " holds a bad entry (" + String(path) + ")");
      files.push({path: path, at: at, bytes: bytes.subarray(at, at + size)});
      at += size;
    });
    if (at !== bytes.length) throw new Error(name + " has bytes past its last file");
    return {files: files, later: header.later || []};
  }

  // The first package's pictures are the title's: decoded from the moment they come.
  function mount(name, decodeNow) {
    var given_ = given[name];
    delete given[name];
    var pack = unpack(name, given_.buffer);
    var made = {};
    pack.files.forEach(function(f) {
      var slash = f.path.lastIndexOf("/");
      var dir = f.path.slice(0, slash);
      if (!made[dir]) {
        FS.mkdirTree(dir);
        made[dir] = true;
      }
      FS.createDataFile(dir, f.path.slice(slash + 1), f.bytes, true, true, true);
      if (Module.briskPictureArrived && given_.blob && /\.png$/i.test(f.path)) {
        // The build packs pictures as WebP under their .png names.
        var b = f.bytes;
        var webp = b.length > 12 && b[8] === 0x57 && b[9] === 0x45 && b[10] === 0x42 && b[11] === 0x50;
        Module.briskPictureArrived(f.path, given_.blob.slice(f.at, f.at + b.length, webp ? "image/webp" : "image/png"),
                                   decodeNow);
      }
    });
    pack.later.forEach(function(p) { later[p] = true; });
    return pack;
  }

  function fail(e) {
    if (Module.briskFailed) Module.briskFailed(e.message);
    else throw e;
  }

  function mountRest() {
    if (!startMounted || !given["game-rest.data"] || !Module.briskRestWanted) return;
    try {
      mount("game-rest.data", false);
    } catch (e) {
      return fail(e);
    }
    later = {};
    Module.briskAllFiles = true;
    var list = whenAll;
    whenAll = [];
    list.forEach(function(f) { f(); });
    if (Module.briskOnAllFiles) Module.briskOnAllFiles();
    if (restHeld) removeRunDependency("brisk game-rest.data");
    restHeld = false;
  }
  // Runs f once every file is in (at once when they are).
  Module.briskWhenAllFiles = function(f) {
    if (Module.briskAllFiles) f();
    else whenAll.push(f);
  };

  // The page hands over a package; the rest is mounted once Module.briskRestWanted is set: by the
  // first frame, or by the page before the runtime starts, which then waits for the rest too (a
  // level opened directly needs its files at once).
  Module.briskGivePackage = function(name, buffer) {
    given[name] = buffer;
    if (name === "game-start.data" && fsReady) startPackage();
    mountRest();
  };
  Module.briskWantRest = function() {
    Module.briskRestWanted = true;
    mountRest();
  };

  function startPackage() {
    try {
      mount("game-start.data", true);
    } catch (e) {
      return fail(e);
    }
    startMounted = true;
    removeRunDependency("brisk game-start.data");
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    fsReady = true;
    var open = FS.open;
    FS.open = function(path) {
      if (!Module.briskAllFiles && typeof path === "string") {
        if (!Module.briskFirstFrameAt && Module.briskOpenedEarly.indexOf(path) < 0) Module.briskOpenedEarly.push(path);
        if (later[path]) {
          var line = "E/web: " + path + " was opened before the rest of the files came " +
            "(web/first_package.txt lacks it)";
          if (Module.briskLogLine) Module.briskLogLine("error", line);
          else console.error(line);
        }
      }
      if (Module.briskAllFiles) FS.open = open;
      return open.apply(this, arguments);
    };
    addRunDependency("brisk game-start.data");
    if (Module.briskRestWanted) {
      restHeld = true;
      addRunDependency("brisk game-rest.data");
    }
    if (given["game-start.data"]) startPackage();
    mountRest();
  });
})();
