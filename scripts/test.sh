#!/bin/sh
# Checks that the Windows sources compile (MinGW, syntax only), then builds everything, lints the
# QML and runs every test: under Xvfb (the Material style needs a real GL context) and a private
# D-Bus session with an unlocked Secret Service for the keychain test.
# Then builds the core and its tests once more with clang under AddressSanitizer and UBSan,
# runs them, and gives each fuzz harness a short run. Extra arguments go to the first ctest.
set -eu
cd "$(dirname "$0")/.."

# Runs one step and says how long it took.
step() {
    begun=$(date +%s)
    "$@"
    echo "test.sh: $*: $(($(date +%s) - begun)) s"
}

step ./scripts/setup.sh
# The C++ files as the committed .clang-format has them; needs no build.
step ./scripts/format_check.sh
# Each folder of src/ includes only the folders below it.
step ./scripts/layers_check.py
# Every file a Windows build compiles, through the MinGW cross compiler; needs no build.
step ./scripts/windows_check.sh
step cmake --preset dev
step cmake --build --preset dev
# Every QML file through qmllint, against the type information that build wrote.
step ./scripts/qml_lint.sh
step dbus-run-session -- ./scripts/in-session.sh ctest --preset dev "$@"

# The two platform tests left out start the app, which this build leaves out; they ran above.
step cmake --preset asan
step cmake --build --preset asan --target vu_asan_core
step dbus-run-session -- ./scripts/in-session.sh ctest --preset asan -L core \
    -E 'platform/tst_notifications|platform/tst_single_instance'
step ./scripts/fuzz.sh 20
