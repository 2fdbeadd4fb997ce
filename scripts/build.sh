#!/usr/bin/env bash
# Configures and builds one build tree.  Usage: scripts/build.sh BUILD_DIR [cmake options...]
# VQ_BUILD_TARGET names one target to build (with what it needs) instead of everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"; shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$jobs" ${VQ_BUILD_TARGET:+--target "$VQ_BUILD_TARGET"}
