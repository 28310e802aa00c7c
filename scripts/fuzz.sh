#!/usr/bin/env bash
# Runs every fuzz target for a bounded time (seconds, default 5) on its corpus: the shipped files
# of its kind to begin with, then whatever earlier runs found (build/fuzz/corpus/<target>).
# Needs the fuzz build (cmake --build --preset fuzz) and the debug build's asset tree.
# A crash leaves its input in build/fuzz/crashes/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-5}"
bin=build/fuzz/fuzz
runtime=build/debug/runtime
corpus=build/fuzz/corpus
crashes=build/fuzz/crashes
mkdir -p "$corpus" "$crashes"

seed() {  # seed TARGET FILES...
  local dir="$corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do
    [ -f "$f" ] && cp -n "$f" "$dir/seed-$(echo "$f" | tr '/' '_')"
  done
  return 0
}
seed_text() {  # seed_text TARGET NAME TEXT
  mkdir -p "$corpus/$1"
  printf '%b' "$3" >"$corpus/$1/seed-$2"
}

seed strings_fuzzer assets/share/local/Localized_*
seed catalogue_fuzzer assets/share/candy/share/stage.xml
seed tmx_fuzzer assets/share/candy/share/map/*.tmx engine/tests/fixtures/tmx/map_*.tmx
seed tileset_fuzzer assets/share/candy/share/map/*.tsx
seed plist_fuzzer $(find assets "$runtime" -name '*.plist')
seed fnt_fuzzer $(find "$runtime" -name '*.fnt')
seed png_fuzzer $(find "$runtime" -name '*.png' -size -40k | head -20)
seed ui_fuzzer $(find assets -name '*.ui')
seed_text host_message_fuzzer share '\x05share\x04text\x0bHello "you"'
seed_text web_answer_fuzzer time '\x01\xc8\x00\x00\x001798000000'
seed_text web_answer_fuzzer coins '\x01\xc8\x00\x00\x0025'
seed_text service_query_fuzzer use '\x00action=use_coupon&code=ABCD-2345&app=com.brisk.game'
seed_text service_query_fuzzer create '\x00action=create&app=com.brisk.game'
seed_text service_query_fuzzer checkin '\x01'
# plain_http_fuzzer: flags, limit, piece sizes, then the server's answer (fuzz/plain_http_fuzzer.cpp).
seed_text plain_http_fuzzer length '\x02\x00\x00HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n1798000000'
seed_text plain_http_fuzzer chunked '\x00\x10\x03\x01\x07\x10HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\n\r\n'
seed_text plain_http_fuzzer redirect '\x22\x00\x01\x05HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: ../next?a=1\r\nContent-Length: 0\r\n\r\n'
seed_text plain_http_fuzzer no-content '\x04\x04\x00HTTP/1.1 204 No Content\n\n'
seed_text plain_http_fuzzer to-close '\x01\x01\x01\x40HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nnot here'
seed_text plain_http_fuzzer location '\x10\x00\x00http://127.0.0.1:8080/brisk/checkin.php?x=1\n/b?y=2'
seed_text script_fuzzer level 'seed 3\nlevel 1\nswap 4 4 up\nwait 2\ndump\n'
seed_text script_fuzzer screens 'press btnPlay\nwait 1\ndump\nback\nset coins 99\nlevel 12\nmoves 1\ngoals met\nsettle\n'

# intercept_tls_get_addr=0: Debian 12's sanitizer runtimes misread some dynamic TLS blocks (driver
# threads make them likely), which kills LeakSanitizer's tracer at exit; the tests' setting too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A target's scratch files (the tile set, the service's database) go into a folder of this run,
# removed when it ends: a target that crashes or is stopped at its time cleans up nothing.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/brisk-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export BRISK_FUZZ_MAPS="$PWD/$runtime/share/candy/share/map"
export BRISK_ASSETS="$PWD/$runtime"

targets=(strings_fuzzer catalogue_fuzzer tmx_fuzzer tileset_fuzzer plist_fuzzer fnt_fuzzer png_fuzzer ui_fuzzer
  host_message_fuzzer web_answer_fuzzer service_query_fuzzer plain_http_fuzzer script_fuzzer)
pids=()
for t in "${targets[@]}"; do
  "$bin/$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$crashes/$t-" "$corpus/$t" >"build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: $(grep -o 'stat::number_of_executed_units: [0-9]*' "build/fuzz/$t.log" | tail -1 | cut -d' ' -f2 || true) runs, $(ls "$corpus/$t" | wc -l) inputs in its corpus"
  else
    echo "fuzz: $t found a fault (input in $crashes/):" >&2
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "build/fuzz/$t.log" | head -n 8 >&2
    failed=1
  fi
done
exit "$failed"
