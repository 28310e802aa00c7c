#!/usr/bin/env bash
# The Debian package of the game (brisk, brisk-headless, brisk-service and the asset tree).
#   scripts/package.sh [PRESET]            builds PRESET (default release) and writes
#                                          build/packages/brisk_VERSION_ARCH.deb
#   scripts/package.sh deb BUILD_DIR OUT   packages an already built tree into the folder OUT
#   scripts/package.sh check DEB           unpacks DEB into a temporary root and checks it:
#                                          contents, lintian, the menu entry and the metainfo, the
#                                          service unit and its settings, and the installed
#                                          brisk-headless playing a level from the installed assets
#   scripts/package.sh test BUILD_DIR      deb and check in a temporary folder (the package_deb
#                                          test); exit 77 (skipped) without dpkg-deb
# Install the package with `apt-get install ./brisk_VERSION_ARCH.deb`, which also pulls what it
# depends on.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

# Temporary folders, removed however the script ends.
temporaries=()
trap 'rm -rf "${temporaries[@]}"' EXIT
# temporary VAR NAME: a new temporary folder in VAR (not through $(...): its subshell would
# not remember the folder).
temporary() {
  local d
  d="$(mktemp -d "${TMPDIR:-/tmp}/brisk-$2-XXXXXX")"
  temporaries+=("$d")
  printf -v "$1" '%s' "$d"
}

say() { echo "package: $*"; }
die() {
  echo "package: $*" >&2
  exit 1
}

# The version of the CMake project.
project_version() {
  sed -n 's/^project(Brisk VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt"
}

# make_deb BUILD_DIR OUT_DIR [COMPRESSION]: writes the package; its path in $made_deb.
make_deb() {
  local build="$1" out="$2" compression="${3:-xz}"
  [ -f "$build/CMakeCache.txt" ] || die "$build is not a build tree"
  local version arch stage root
  version="$(project_version)"
  arch="$(dpkg --print-architecture)"
  temporary stage deb
  root="$stage/root"
  DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >"$stage/install.log" ||
    die "cmake --install failed: $(tail -n 5 "$stage/install.log")"
  for program in games/brisk games/brisk-headless bin/brisk-service; do
    [ -x "$root/usr/$program" ] || die "$build has no $program"
  done

  # Debian's layout: manual pages and the changelog compressed without a time stamp.
  find "$root/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
  gzip -9n <"$here/packaging/changelog" >"$root/usr/share/doc/brisk/changelog.gz"
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  chmod 0755 "$root"/usr/games/* "$root"/usr/bin/*

  # What the programs link, found by dpkg-shlibdeps (which wants a debian/control beside it),
  # and what they open at run time: SDL2_mixer and libcurl (https) on first use, SDL2 for
  # brisk-headless's screenshots (brisk links it), EGL by SDL.
  mkdir -p "$stage/debian"
  printf 'Source: brisk\n\nPackage: brisk\nArchitecture: any\n' >"$stage/debian/control"
  local shlibs
  shlibs="$(cd "$stage" && dpkg-shlibdeps -O -xbrisk root/usr/games/brisk root/usr/games/brisk-headless \
    root/usr/bin/brisk-service 2>"$stage/shlibdeps.log")" ||
    die "dpkg-shlibdeps failed: $(cat "$stage/shlibdeps.log")"
  shlibs="${shlibs#shlibs:Depends=}"
  local depends="$shlibs, libsdl2-mixer-2.0-0, libcurl4, libegl1"
  # Mesa's drivers, for the machines whose EGL is Mesa's (apt installs recommendations too).
  local recommends="libgl1-mesa-dri"

  mkdir -p "$root/DEBIAN"
  cat >"$root/DEBIAN/control" <<EOF
Package: brisk
Version: $version
Architecture: $arch
Maintainer: Brisk developers <brisk@quorvel.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: $recommends
Section: games
Priority: optional
Description: match-three puzzle game
 Swap two neighbouring pieces to line up three or more of one colour;
 larger matches make striped pieces, area bombs and colour bombs. The 270
 levels of the map ask for a score, for ice to be broken, for fruit to be
 brought down, for pieces to be collected, or race the clock.
 .
 The package also holds brisk-headless, which plays the game from a script
 without a window, and brisk-service, the game's small web service (daily
 check-in, coupon codes, online configuration) with a systemd unit that is
 not enabled by default.
EOF
  echo /etc/default/brisk-service >"$root/DEBIAN/conffiles"
  (cd "$root" && find . -path ./DEBIAN -prune -o -path ./etc -prune -o -type f -printf '%P\0' |
    LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/conffiles" "$root/DEBIAN/md5sums"

  mkdir -p "$out"
  made_deb="$out/brisk_${version}_${arch}.deb"
  dpkg-deb --root-owner-group -Z"$compression" --build "$root" "$made_deb" >/dev/null
}

# The level the installed runner plays: three of a colour lined up by one swap on the bottom row.
# Guides off, so no tutorial waits for a touch.
play_script() {
  cat <<'EOF'
seed 1
set gl 999
level 1
put 0 0 1 0
put 1 0 1 0
put 2 1 1 0
put 2 0 2 0
dump
swap 2 1 down
settle
dump
EOF
}

check_deb() {
  local deb="$1"
  [ -f "$deb" ] || die "no package $deb"
  local tmp root failed=0
  temporary tmp check
  root="$tmp/root"
  dpkg-deb -x "$deb" "$root"
  fail() {
    echo "package: check: $*" >&2
    failed=1
  }

  local id=org.quorvel.brisk
  for f in usr/games/brisk usr/games/brisk-headless usr/bin/brisk-service \
    usr/share/brisk/share/candy/share/stage.xml usr/share/brisk/candy/GameScene.ui \
    usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/man/man6/brisk.6.gz usr/share/man/man6/brisk-headless.6.gz \
    usr/share/man/man8/brisk-service.8.gz usr/share/doc/brisk/copyright \
    usr/share/doc/brisk/changelog.gz lib/systemd/system/brisk-service.service \
    etc/default/brisk-service; do
    [ -e "$root/$f" ] || fail "missing /$f"
  done
  # Every hicolor size, each PNG as large as its folder says.
  python3 - "$root/usr/share/icons/hicolor" "$id" <<'EOF' || fail "icons"
import struct, sys, pathlib
theme, name = pathlib.Path(sys.argv[1]), sys.argv[2]
for n in (16, 22, 24, 32, 48, 64, 128, 256, 512):
    p = theme / f"{n}x{n}" / "apps" / f"{name}.png"
    data = p.read_bytes() if p.exists() else b""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", data[16:24]) != (n, n):
        sys.exit(f"{p}: not a {n}x{n} PNG")
EOF
  dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "Depends does not name SDL2"
  dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-mixer-2.0-0' || fail "Depends does not name SDL2_mixer"

  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$id.metainfo.xml" \
      >"$tmp/appstream.log" 2>&1 || {
      cat "$tmp/appstream.log" >&2
      fail "appstreamcli validate"
    }
  fi
  if command -v lintian >/dev/null; then
    # Errors fail the check; warnings are shown. lintian leaves a cache file in its temporary
    # folder at every run: it gets the check's own, which goes with it.
    TMPDIR="$tmp" lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || {
      cat "$tmp/lintian.log" >&2
      fail "lintian reports errors"
    }
    [ ! -s "$tmp/lintian.log" ] || sed 's/^/package: lintian: /' "$tmp/lintian.log"
  fi

  # The installed runner plays from the installed tree: no override, started elsewhere.
  local out
  out="$(cd "$tmp" && play_script | env -u BRISK_ASSETS -u BRISK_SERVICE_URL \
    "$root/usr/games/brisk-headless" --script - 2>"$tmp/play.log")" || {
    cat "$tmp/play.log" >&2
    fail "the installed brisk-headless did not play level 1"
  }
  python3 - "$out" <<'EOF' || fail "the swap on level 1 did not score"
import json, sys
before, after = [json.loads(l) for l in sys.argv[1].splitlines()]
assert after["scene"] == "GameScene", after["scene"]
assert after["score"] > before["score"] and after["leftStep"] == before["leftStep"] - 1, (before["score"], after["score"])
EOF
  # ... and from that tree alone: without its catalogue it reports the missing asset.
  rm "$root/usr/share/brisk/share/candy/share/stage.xml"
  local status=0
  (cd "$tmp" && play_script | env -u BRISK_ASSETS "$root/usr/games/brisk-headless" --script - \
    >/dev/null 2>"$tmp/missing.log") || status=$?
  [ "$status" -eq 3 ] || fail "without the installed catalogue the runner exits $status, not 3"

  # The service: the unit's syntax, its command lines run as systemd would expand them with the
  # settings file, and its check saying no to a storage folder that is not there.
  if command -v systemd-analyze >/dev/null; then
    # The unit as installed, but with the unpacked programs and settings (verify wants them there).
    mkdir -p "$tmp/unit"
    sed "s|/usr/bin/|$root/usr/bin/|g; s|/etc/default/|$root/etc/default/|" \
      "$root/lib/systemd/system/brisk-service.service" >"$tmp/unit/brisk-service.service"
    # Unknown keys are only warnings there: any word from it fails the check.
    if ! systemd-analyze verify --man=no "$tmp/unit/brisk-service.service" >"$tmp/verify.log" 2>&1 ||
      [ -s "$tmp/verify.log" ]; then
      cat "$tmp/verify.log" >&2
      fail "systemd-analyze verify brisk-service.service"
    fi
  fi
  mkdir -p "$tmp/state"
  python3 "$here/packaging/tests/run_unit_commands.py" "$root" "$tmp/state" || fail "the unit's commands"
  status=0
  "$root/usr/bin/brisk-service" check --sqlite "$tmp/none/service.db" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "brisk-service check on a missing folder exits $status, not 1"

  [ "$failed" -eq 0 ] || return 1
  say "$deb: checked"
}

command="${1:-release}"
case "$command" in
  deb)
    [ $# -eq 3 ] || die "usage: scripts/package.sh deb BUILD_DIR OUT_DIR"
    make_deb "$2" "$3"
    say "wrote $made_deb"
    ;;
  check)
    [ $# -eq 2 ] || die "usage: scripts/package.sh check DEB"
    check_deb "$2"
    ;;
  test)
    [ $# -eq 2 ] || die "usage: scripts/package.sh test BUILD_DIR"
    command -v dpkg-deb >/dev/null || exit 77
    temporary work package
    # gzip: the test's package is made and read once; xz is for the one that ships.
    make_deb "$2" "$work" gzip
    check_deb "$made_deb"
    ;;
  -h | --help)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    ;;
  *)
    "$here/scripts/build.sh" "$command"
    make_deb "$here/build/$command" "$here/build/packages"
    say "wrote $made_deb"
    ;;
esac
