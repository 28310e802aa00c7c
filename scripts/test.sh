#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the whole suite on the debug and
# the asan (AddressSanitizer + UndefinedBehaviorSanitizer, no recovery) builds, the tests that
# cross threads on the tsan (ThreadSanitizer) build, the web build's end-to-end test, then a short
# run of every fuzz target (clang, libFuzzer; BRISK_FUZZ_SECONDS each, default 5). Arguments go
# to each ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
mkdir -p build

# The builds run side by side (each log in build/<name>.log, shown when it fails). The browser
# build takes the debug build's asset tree, so it follows it.
build_debug_and_web() {
  ./scripts/build.sh debug
  ./scripts/build.sh web
  # The end-to-end test's driver (playwright-core, never a browser of its own: the test drives
  # Debian's chromium).
  if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}
builds=(debug asan tsan fuzz)
pids=()
build_debug_and_web >build/debug.log 2>&1 &
pids+=($!)
for preset in asan tsan fuzz; do
  ./scripts/build.sh "$preset" >"build/$preset.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!builds[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "test: the ${builds[$i]} build failed:" >&2
    tail -n 60 "build/${builds[$i]}.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

for preset in debug asan tsan; do
  echo "test: ctest --preset $preset"
  ctest --preset "$preset" -j "$(nproc)" "$@"
done
echo "test: fuzz targets, ${BRISK_FUZZ_SECONDS:-5} s each"
./scripts/fuzz.sh "${BRISK_FUZZ_SECONDS:-5}"
