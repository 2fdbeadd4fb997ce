#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs the whole suite twice:
# once in the normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
bash "$root/scripts/install-deps.sh"

echo "== normal build =="
bash "$root/scripts/build.sh" "$root/build"
# Every test in a process of its own, so that none passes only because of another. The sanitizer pass below
# runs each suite as one process, which shows a test that fails after (or because of) another; without that
# pass the suites run as whole processes here.
whole_here=(-LE whole)
if [ "${VQ_SKIP_SANITIZERS:-0}" = "1" ]; then whole_here=(); fi
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 600 "${whole_here[@]}")

if [ "${VQ_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
  bash "$root/scripts/build.sh" "$root/build-asan" -DVQ_SANITIZE=ON -DVQ_HEADER_CHECK=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-system.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Every test once more under the sanitizers, each suite as one process (the largest as a few, each a share of
  # its tests): the first pass already ran each test on its own, and here a process per test cost more in
  # sanitizer start-up than the tests themselves. The fuzz targets' corpora run here too.
  (cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" --timeout 1800 -L 'whole|fuzz')
fi
