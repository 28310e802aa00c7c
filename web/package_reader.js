// Inlined into the page (web/finish_site.mjs). Reads an asset package (web/pack_assets.py
// writes them): Module.briskUnpack(name, ArrayBuffer) gives {files: [{path, at, bytes}], later}
// or throws with what is wrong. Read by the page as soon as a package comes, so that its pictures
// are decoded (web/pictures.js) while the runtime still starts; web/packages.js mounts the files.
// A package is checked before anything of it is believed: it comes from the network.
Module.briskUnpack = function(name, buffer) {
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
};
