#!/bin/sh
# Kills a worker that writes preferences, finishes lessons, saves worksheets and logs practice
# offline, [kills] times (1,000 unless given), restarting the store after each kill, and prints
# the figures. CI runs the same test with 100 kills. VU_CRASH_SEED=<seed> replays a run.
# Usage: scripts/crash_loop.sh [kills]
set -eu
cd "$(dirname "$0")/.."
flock /tmp/vu-build.lock cmake --build --preset dev --target crash_worker store_tst_crash_loop -j2
export VU_CRASH_KILLS="${1:-1000}"
export VU_CRASH_WORKER="$PWD/build/dev/tests/crash_worker"
exec build/dev/tests/store_tst_crash_loop everythingReportedSurvivesKills
