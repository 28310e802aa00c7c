#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: packages already present are
# skipped, so a second run does nothing and needs no network.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml2-dev libsqlite3-dev nlohmann-json3-dev zlib1g-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  libpq-dev postgresql
  libstb-dev libdeflate-dev
  libsdl2-dev libsdl2-mixer-dev libgles2-mesa-dev libegl1-mesa-dev
  libmp3lame-dev
  fonts-dejavu-core fonts-wqy-microhei fonttools
  xvfb
  valgrind strace  # bench/measure.py: instructions and syncs
  dpkg-dev fakeroot lintian desktop-file-utils appstream man-db
  python3
  clang libclang-rt-14-dev
  openjdk-17-jdk-headless
  emscripten chromium webp
)

# Node.js and npm (the web build's tools and its end-to-end test): Debian's, unless the machine
# already has a node with npm of its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
