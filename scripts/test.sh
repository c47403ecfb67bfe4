#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on both database engines: SQLite always,
# PostgreSQL on a private cluster started here (or on the server named by ZOV_PG_HOST). Arguments
# go to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh -DZOV_BUILD_TESTS=ON -DZOV_BUILD_BENCH=ON "$@"

# The tests' files and the private cluster live in memory where the machine has a tmpfs: every
# database a test makes is thrown away, and waiting for the disk to sync them was most of the
# suite's time. Anyone may write there, as in /tmp: some tests start the program as another user.
scratch=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; fi
work="$(mktemp -d "$scratch/zov-test-XXXXXX")"
chmod 1777 "$work"
export TMPDIR="$work"

pgdir=""
trap '[ -n "$pgdir" ] && bash "$root/scripts/pg.sh" stop "$pgdir"; rm -rf "$work"' EXIT
if [ -z "${ZOV_PG_HOST:-}" ]; then
  pgdir="$work/pg"
  eval "$(bash scripts/pg.sh start "$pgdir")"
fi
export ZOV_PG_HOST ZOV_PG_PORT="${ZOV_PG_PORT:-5432}" ZOV_PG_USER="${ZOV_PG_USER:-postgres}"

cd "${ZOV_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
