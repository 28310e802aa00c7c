#!/usr/bin/env bash
# A bounded load on the web service from a second process on loopback: check-in and redeem,
# requests per second, p99 latency, errors, and the service's memory before and after each run.
#   scripts/load.sh [PRESET] [SECONDS] [CLIENTS]     (release, 10 s, 16 clients by default)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
seconds="${2:-10}"
clients="${3:-16}"
./scripts/build.sh "$preset" brisk-service brisk-service-load >/dev/null
bin="build/$preset/server"
dir="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
db="$dir/service.db"
# One code with uses enough for every redeem of the run.
"$bin/brisk-service" add-code --coins 1 --uses 100000000 --code LOADTEST --sqlite "$db" >/dev/null
# One loopback address plays every client: its request limits are off.
"$bin/brisk-service" serve --port 0 --threads "$clients" --address-per-minute 0 \
  --device-per-minute 0 --connections-per-address 0 --sqlite "$db" >"$dir/out" 2>"$dir/err" &
pid=$!
for _ in $(seq 50); do grep -q "listening on" "$dir/out" && break; sleep 0.1; done
port="$(sed -n 's/^listening on //p' "$dir/out")"
app=org.quorvel.tavo.brisk
"$bin/brisk-service-load" --port "$port" --pid "$pid" --clients "$clients" --seconds "$seconds" \
  --path /checkin.php
"$bin/brisk-service-load" --port "$port" --pid "$pid" --clients "$clients" --seconds "$seconds" \
  --path "/coupon.php?action=use_coupon&code=LOADTEST&app=$app&device=load-device-{n}" --expect 1
