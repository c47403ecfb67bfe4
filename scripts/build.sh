#!/usr/bin/env bash
# Configures and builds into ./build (Ninja; ccache when present).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${ZOV_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZOV_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
