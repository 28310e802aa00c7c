#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the whole suite on the debug and
# the asan (AddressSanitizer + UndefinedBehaviorSanitizer, no recovery) builds, the tests that
# cross threads on the tsan (ThreadSanitizer) build, the web build's end-to-end test (in the
# debug suite), then a short run of every fuzz target (clang, libFuzzer; BRISK_FUZZ_SECONDS
# each, default 5). Arguments go to each ctest run (e.g. -R Gravity).
#
# Every suite runs even when another failed; the end shows each one's result and the exit status
# is non-zero if any failed. A skipped test counts as a failure: nothing in this tree may skip
# itself on a machine ./test has set up.
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh || exit 1
mkdir -p build
started=$SECONDS
# cpu_now sets CPU to the processor seconds (user + system) of everything this script has run
# and waited for so far. It must run in this shell: a subshell's `times` counts only its own
# children.
cpu_now() {
  times >build/.times
  CPU=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] } printf "%d", t }' build/.times)
}

# The builds run side by side (each log in build/<name>.log, shown when it fails), each with
# every core: one build alone rarely keeps them all busy (linking, the asset step). The browser
# build takes the debug build's asset tree, so it follows it.
# A failed web build leaves build/web.failed; the debug suite runs all the same.
build_debug_and_web() {
  ./scripts/build.sh debug || return 1
  rm -f build/web.failed
  ./scripts/build.sh web || { touch build/web.failed; return 0; }
  # The end-to-end test's driver (playwright-core, never a browser of its own: the test drives
  # Debian's chromium).
  if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) || touch build/web.failed
  fi
}
builds=(debug asan tsan fuzz)
declare -A built
pids=()
build_debug_and_web >build/debug.log 2>&1 &
pids+=($!)
for preset in asan tsan fuzz; do
  ./scripts/build.sh "$preset" >"build/$preset.log" 2>&1 &
  pids+=($!)
done
for i in "${!builds[@]}"; do
  b="${builds[$i]}"
  if wait "${pids[$i]}"; then
    built[$b]=1
  else
    built[$b]=0
    echo "test: the $b build failed:" >&2
    tail -n 60 "build/$b.log" >&2
  fi
done
cpu_now
echo "test: builds done after $((SECONDS - started)) s, $CPU s of processor time"

summary=()
failed=0
cpu0=$CPU
note() {  # note SUITE RESULT SECONDS: the wall time and the processor time since the last note
  cpu_now
  summary+=("$(printf '  %-6s %-72s %4d s, cpu %5d s' "$1" "$2" "$3" $((CPU - cpu0)))")
  cpu0=$CPU
}
if [ -f build/web.failed ]; then
  echo "test: the web build failed:" >&2
  tail -n 60 build/debug.log >&2
  note web "FAILED: the web build (build/debug.log); web_e2e cannot pass" 0
  failed=1
fi

for preset in debug asan tsan; do
  t0=$SECONDS
  if [ "${built[$preset]}" != 1 ]; then
    note "$preset" "NOT RUN: its build failed (build/$preset.log)" 0
    failed=1
    continue
  fi
  echo "test: ctest --preset $preset"
  log="build/$preset-ctest.log"
  ctest --preset "$preset" -j "$(nproc)" "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  counts=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  skipped=$(grep -c '(Skipped)' "$log")
  if [ "$rc" -eq 0 ] && [ $# -gt 0 ] && grep -q 'No tests were found' "$log"; then
    note "$preset" "no test matches $*" $((SECONDS - t0))
  elif [ "$rc" -eq 0 ] && [ "$skipped" -eq 0 ] && [ -n "$counts" ]; then
    note "$preset" "passed: ${counts:-no tests}" $((SECONDS - t0))
  else
    note "$preset" "FAILED: ${counts:-ctest exit $rc}, $skipped skipped (build/$preset-ctest.log)" $((SECONDS - t0))
    failed=1
  fi
done

t0=$SECONDS
if [ "${built[fuzz]}" = 1 ] && [ "${built[debug]}" = 1 ]; then
  echo "test: fuzz targets, ${BRISK_FUZZ_SECONDS:-5} s each"
  if ./scripts/fuzz.sh "${BRISK_FUZZ_SECONDS:-5}"; then
    note fuzz "passed: every target ran ${BRISK_FUZZ_SECONDS:-5} s without a fault" $((SECONDS - t0))
  else
    note fuzz "FAILED: a target found a fault (build/fuzz/crashes/)" $((SECONDS - t0))
    failed=1
  fi
else
  note fuzz "NOT RUN: the fuzz or the debug build failed" 0
  failed=1
fi

echo
echo "test: results after $((SECONDS - started)) s"
for line in "${summary[@]}"; do echo "$line"; done
# Processor time of everything this script ran (builds, tests, fuzzing): about the wall time
# the run would take on one core.
cpu_now
echo "test: processor time of the whole run: $CPU s"
rm -f build/.times
if [ "$failed" -ne 0 ]; then
  echo "test: FAILED" >&2
  exit 1
fi
echo "test: all suites passed"
