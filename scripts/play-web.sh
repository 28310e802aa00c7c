#!/usr/bin/env bash
# Sets up the machine, builds the game for the browser and serves it on a loopback port with the
# game web service behind it (the page reaches the service at /service on its own server):
#   ./play-web [--port N]     (default 8000; 0 picks a free port)
# Open the address it prints in a browser; Ctrl-C stops the server and the service.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port wants a number}"; shift 2 ;;
    *) echo "usage: ./play-web [--port N]" >&2; exit 2 ;;
  esac
done
./scripts/setup.sh
./scripts/build.sh web
./scripts/build.sh debug brisk-service

# The same folder the desktop game keeps its data in.
if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  data="$XDG_DATA_HOME/brisk"
elif [ -n "${HOME:-}" ]; then
  data="$HOME/.local/share/brisk"
else
  data="${TMPDIR:-/tmp}/brisk"
fi
mkdir -p "$data"
service=build/debug/server/brisk-service
db="$data/service.db"
if [ ! -e "$db" ]; then
  "$service" config set showCode 1 --sqlite "$db"
  "$service" config set showMyCode 1 --sqlite "$db"
fi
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
service_port="${line#listening on }"
service_url=""
if [[ "$service_port" =~ ^[0-9]+$ ]]; then
  service_url="http://127.0.0.1:$service_port"
else
  echo "play-web: the game web service did not start (see $data/service.log); playing without it" >&2
fi

echo "play-web: open the address below in a browser (Ctrl-C stops)"
python3 web/serve.py build/web/site --port "$port" --service "$service_url"
