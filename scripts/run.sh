#!/bin/sh
# Builds the app pointed at the bundled demo service, starts the service on loopback,
# runs the app, and stops the service when the app exits.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset demo
# Only what runs: the app and the demo service, not the tests and benchmarks.
cmake --build --preset demo --target vu_viduraze vu_demo_service
# The service keeps the learner's progress in the build folder, so it outlasts a restart.
build/demo/demo/vu_demo_service --port 8765 --state build/demo/demo-state.json &
SERVICE=$!
trap 'kill $SERVICE 2>/dev/null || true' EXIT INT TERM
sleep 1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a build/demo/src/vu_viduraze "$@"
else
    build/demo/src/vu_viduraze "$@"
fi
