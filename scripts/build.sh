#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh debug|release|asan|web [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
shift || true
if [ "$preset" = web ]; then
  # The browser build packs the asset tree the native debug build generates.
  "$0" debug assets
  export NODE_PATH=/usr/share/nodejs
fi
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi
