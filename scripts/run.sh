#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and starts the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
cd "$root/build/game"
exec ./velquorine "$@"
