#!/bin/sh
# Kills a small program that updates itself from the demo service, or its installer, with
# SIGKILL at random moments of the download, the check, the unpacking and the install, [kills]
# times (200 unless given), and after each kill checks that the installation starts as the old
# build or the new, whole, with nothing left behind. CI runs the same test with 5 kills.
# VU_UPDATE_SEED=<seed> replays a run.
# Usage: scripts/update_kill_loop.sh [kills]
set -eu
cd "$(dirname "$0")/.."
flock /tmp/vu-build.lock cmake --build --preset dev --target update_target updates_tst_vesk_update vu_demo_service -j2
export VU_UPDATE_KILLS="${1:-200}"
export VU_UPDATE_TARGET="$PWD/build/dev/tests/update_target"
export VU_DEMO_SERVICE="$PWD/build/dev/demo/vu_demo_service"
exec build/dev/tests/updates_tst_vesk_update killedAtAnyMomentStillStarts
