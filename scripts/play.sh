#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release
if [ -x build/release/app/brisk ]; then
  exec build/release/app/brisk "$@"
fi
exec build/release/app/brisk-headless --demo "$@"
