#!/bin/sh
# Packs the build with CPack, checks the Debian package with lintian and the archive's
# layout, then unpacks the package into a temporary root (nothing is installed on the
# machine) and starts the app from there with a fresh home until the sign-in screen's first
# frame. The QML modules and plugins the app loaded must all come from the package's
# dependencies, since no tool finds them.
# Usage: tst_package.sh <build folder>   (in a session with a display, as test.sh gives)
set -eu
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
DEB=$(ls "$WORK"/out/*.deb)
TGZ=$(ls "$WORK"/out/*.tar.gz)
echo "package: $(basename "$DEB") $(du -k "$DEB" | cut -f1) KiB; archive: $(basename "$TGZ") $(du -k "$TGZ" | cut -f1) KiB"

lintian --fail-on error --tag-display-limit 0 "$DEB" || fail "lintian reports errors"

# The archive: one top-level folder with the executable directly inside it.
TOPS=$(tar -tzf "$TGZ" | cut -d/ -f1 | sort -u)
[ "$(echo "$TOPS" | wc -l)" -eq 1 ] || fail "the archive has more than one top-level entry: $TOPS"
tar -tvzf "$TGZ" "$TOPS/vu_viduraze" | grep -q '^-rwx' || fail "no executable $TOPS/vu_viduraze in the archive"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
for f in usr/bin/vu_viduraze usr/share/applications/vu-viduraze.desktop \
         usr/share/icons/hicolor/scalable/apps/vu-viduraze.svg usr/share/icons/hicolor/48x48/apps/vu-viduraze.png \
         usr/share/doc/vu-viduraze/copyright usr/share/doc/vu-viduraze/changelog.gz; do
    [ -e "$ROOT/$f" ] || fail "the package lacks $f"
done
ls "$ROOT"/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "the package lacks its metainfo"
# The changelog and the metadata date the release alike.
RELEASED=$(sed -n 's/.*<release [^>]*date="\([0-9-]*\)".*/\1/p' "$ROOT"/usr/share/metainfo/*.metainfo.xml)
CHANGED=$(zcat "$ROOT/usr/share/doc/vu-viduraze/changelog.gz" | sed -n 's/^ -- .*  [A-Z][a-z][a-z], \([0-9]* [A-Z][a-z]* [0-9]*\) .*/\1/p')
[ -n "$CHANGED" ] && [ "$(date -d "$CHANGED" +%F)" = "$RELEASED" ] || fail "the changelog is dated $CHANGED, the metadata $RELEASED"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "depends: $DEPENDS"
echo "$DEPENDS" | grep -q 'libqt6quick6' || fail "shared-library dependencies were not computed"

# A first start: a fresh home, the app from the unpacked root, until its first frame.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/config" "$HOME_DIR/data" "$HOME_DIR/cache" "$HOME_DIR/state" "$HOME_DIR/tmp"
HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/config" XDG_DATA_HOME="$HOME_DIR/data" XDG_CACHE_HOME="$HOME_DIR/cache" \
XDG_STATE_HOME="$HOME_DIR/state" TMPDIR="$HOME_DIR/tmp" VU_REPORT_FIRST_FRAME=1 LD_DEBUG=files LD_DEBUG_OUTPUT="$WORK/ld" \
    timeout 60 "$ROOT/usr/bin/vu_viduraze" >"$WORK/app.out" 2>"$WORK/app.err" || true
grep -q '^ready [0-9]' "$WORK/app.out" || { cat "$WORK/app.err"; fail "the app from the package showed no sign-in screen"; }
echo "started from the package: $(cat "$WORK/app.out")"

# Every QML module and Qt plugin the app loaded comes from a package the .deb depends on.
PLUGINS=$(cat "$WORK"/ld.* | sed -n 's/.*file=\(\/[^ ]*\/qt6\/\(qml\|plugins\)\/[^ ]*\.so\) .*/\1/p' | sort -u)
echo "$PLUGINS" | grep -q '/qt6/qml/' || fail "no QML module was seen loading"
for plugin in $PLUGINS; do
    pkg=$(dpkg -S "$plugin" | cut -d: -f1 | head -n1)
    echo "$DEPENDS" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$pkg" || fail "$plugin comes from $pkg, which the package does not depend on"
done
echo "QML modules and plugins loaded: $(echo "$PLUGINS" | wc -l), all from dependencies"
