#!/usr/bin/env bash
# Installs what is missing, builds and starts the program on its embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DZOV_BUILD_TESTS=OFF -DZOV_BUILD_BENCH=OFF
exec "${ZOV_BUILD_DIR:-build}/app/zov" "$@"
