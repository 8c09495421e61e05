#!/bin/sh
# Builds everything and runs every test: under Xvfb (the Material style needs a real GL
# context) and a private D-Bus session with an unlocked Secret Service for the keychain test.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
exec dbus-run-session -- ./scripts/in-session.sh ctest --preset dev "$@"
