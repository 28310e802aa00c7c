#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it, with the game web service on a loopback
# port beside it (its SQLite file in the user's data folder); the service stops when the game
# ends.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release

# The same folder the game keeps its profile in.
if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data="$XDG_DATA_HOME/brisk"
elif [ -n "${HOME:-}" ]; then
  data="$HOME/.local/share/brisk"
else
  data="${TMPDIR:-/tmp}/brisk"
fi
mkdir -p "$data"
service=build/release/server/brisk-service
db="$data/service.db"
if [ ! -e "$db" ]; then
  # A new local service shows the coupon entry and the player's own code.
  "$service" config set showCode 1 --sqlite "$db"
  "$service" config set showMyCode 1 --sqlite "$db"
fi

# The service tells its port on its first line; its request log goes to a file.
fifo="$(mktemp -u)"
mkfifo "$fifo"
"$service" serve --port 0 --sqlite "$db" >"$fifo" 2>>"$data/service.log" &
service_pid=$!
stop_service() {
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  rm -f "$fifo"
}
trap stop_service EXIT
read -r line <"$fifo" || true
rm -f "$fifo"
port="${line#listening on }"
if ! [[ "$port" =~ ^[0-9]+$ ]]; then
  echo "play: the game web service did not start (see $data/service.log)" >&2
  exit 1
fi
export BRISK_SERVICE_URL="http://127.0.0.1:$port"

status=0
if [ -x build/release/app/brisk ]; then
  build/release/app/brisk "$@" || status=$?
else
  build/release/app/brisk-headless --demo "$@" || status=$?
fi
exit "$status"
