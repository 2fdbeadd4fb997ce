#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds the game and its data, and starts the game. The test
# suites are left for scripts/test.sh.
# VQ_SANITIZE=1 builds and starts the AddressSanitizer build instead (build-asan), with the system
# libraries' own lifetime blocks left out of the leak report.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
if [ "${VQ_SANITIZE:-0}" = "1" ]; then
  VQ_BUILD_TARGET=velquorine bash "$root/scripts/build.sh" "$root/build-asan" -DVQ_SANITIZE=ON
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-system.supp:print_suppressions=0"
  cd "$root/build-asan/game"
  # The GL driver is unloaded before LeakSanitizer looks, so the blocks it still holds show as leaks with
  # no stack to suppress them by; kept loaded, they are seen as held. (The sanitizer runtime must come first.)
  asan_runtime="$(ldd ./velquorine | awk '/libasan/ {print $3}')"
  gl_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
  if [ -n "$asan_runtime" ] && [ -f "$gl_driver" ]; then export LD_PRELOAD="$asan_runtime $gl_driver"; fi
else
  VQ_BUILD_TARGET=velquorine bash "$root/scripts/build.sh" "$root/build"
  cd "$root/build/game"
fi
exec ./velquorine "$@"
