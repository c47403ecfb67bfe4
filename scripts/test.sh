#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on both database engines: SQLite always,
# PostgreSQL on a private cluster started here (or on the server named by ZOV_PG_HOST). Arguments
# go to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh -DZOV_BUILD_TESTS=ON -DZOV_BUILD_BENCH=ON "$@"

pgdir=""
if [ -z "${ZOV_PG_HOST:-}" ]; then
  pgdir="$(mktemp -d /tmp/zov-pg-XXXXXX)"
  chmod 755 "$pgdir"
  trap 'bash "$root/scripts/pg.sh" stop "$pgdir"; rm -rf "$pgdir"' EXIT
  eval "$(bash scripts/pg.sh start "$pgdir")"
fi
export ZOV_PG_HOST ZOV_PG_PORT="${ZOV_PG_PORT:-5432}" ZOV_PG_USER="${ZOV_PG_USER:-postgres}"

cd "${ZOV_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
