#!/bin/sh
# Runs one test on an X display of its own. The tests run two at a time, and two windows on
# one display take each other's keyboard focus and pointer: a test's tooltip or focused row
# would then come and go with what the other test does.
set -u
dir=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -terminate 5>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
tries=0
until [ -s "$dir/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $xvfb 2>/dev/null; then
        echo "own_display.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$dir/display") "$@"
