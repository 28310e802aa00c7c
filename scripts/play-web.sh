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

. scripts/lib/local_service.sh
start_local_service build/debug/server/brisk-service
service_url=""
if [[ "$service_port" =~ ^[0-9]+$ ]]; then
  service_url="http://127.0.0.1:$service_port"
else
  echo "play-web: the game web service did not start (see $data/service.log); playing without it" >&2
fi

echo "play-web: open the address below in a browser (Ctrl-C stops)"
python3 web/serve.py build/web/site --port "$port" --service "$service_url"
