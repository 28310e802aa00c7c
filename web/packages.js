// Linked into game.js ahead of the runtime (--pre-js). Mounts the asset packages the page fetched
// (web/pack_assets.py writes them, web/package_reader.js reads them) into the runtime's file
// system under /assets, without a copy: game-start.data, what the title screen opens, before
// main() runs; game-rest.data once the title's first frame is up, so that its files never delay
// that frame. The page hands each over as read ({files: [{path, bytes}], later: [path]}), in
// Module.briskPackages before the runtime is there, or with Module.briskGivePackage(name, pack).
// Until the rest is in, Module.briskAllFiles is false (the engine holds the player's input) and a
// file of the rest the game opens is logged as an error naming it: web/first_package.txt lacks it.
(function() {
  var given = Module.briskPackages || {};  // name -> the package as read, until mounted
  var fsReady = false;   // the runtime's file system exists (its pre-run stage came)
  var startMounted = false;
  var later = {};        // path -> true: the rest's files, from the first package's header
  var whenAll = [];
  var restHeld = false;  // main() waits for the rest too (a level opened directly)
  Module.briskAllFiles = false;
  Module.briskOpenedEarly = [];  // the files the game opened before its first frame

  function mount(name) {
    var pack = given[name];
    delete given[name];
    var made = {};
    pack.files.forEach(function(f) {
      var slash = f.path.lastIndexOf("/");
      var dir = f.path.slice(0, slash);
      if (!made[dir]) {
        FS.mkdirTree(dir);
        made[dir] = true;
      }
      FS.createDataFile(dir, f.path.slice(slash + 1), f.bytes, true, true, true);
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
      mount("game-rest.data");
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
      mount("game-start.data");
    } catch (e) {
      return fail(e);
    }
    startMounted = true;
    // main() once the title's pictures are decoded too (web/pictures.js, inlined into the page).
    if (Module.briskWhenTitlePictures) {
      Module.briskWhenTitlePictures(function() { removeRunDependency("brisk game-start.data"); });
    } else {
      removeRunDependency("brisk game-start.data");
    }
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
