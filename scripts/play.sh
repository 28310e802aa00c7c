#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it, with the game web service on a loopback
# port beside it (its SQLite file in the user's data folder); the service stops when the game
# ends.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release

. scripts/lib/local_service.sh
start_local_service build/release/server/brisk-service
if [ -z "$service_port" ]; then
  echo "play: the game web service did not start (see $data/service.log)" >&2
  exit 1
fi
export BRISK_SERVICE_URL="http://127.0.0.1:$service_port"

status=0
if [ -x build/release/app/brisk ]; then
  build/release/app/brisk "$@" || status=$?
else
  build/release/app/brisk-headless --demo "$@" || status=$?
fi
exit "$status"
