#!/bin/sh
# Lints every QML file of the app (src/**/*.qml) with qmllint against the type information of the
# developer build (the modules' qmldir and .qmltypes in build/dev/qml), so it runs after that
# build. Fails on any warning and names each as file:line:column. The committed .qmllint.ini
# says which categories are raised or switched off, and why.
# `scripts/qml_lint.sh <build folder>` lints against another build.
set -eu
cd "$(dirname "$0")/.."

BUILD=${1:-build/dev}
if [ ! -f "$BUILD/qml/Vu/vu_ui.qmltypes" ] || [ ! -f "$BUILD/qml/Vu/Core/vu_core.qmltypes" ]; then
    echo "qml_lint: no QML type information in $BUILD/qml: build first (cmake --build --preset dev)" >&2
    exit 2
fi
BINS=$(qtpaths6 --query QT_HOST_BINS)
QML_DIR=$(qtpaths6 --query QT_INSTALL_QML)
QMLLINT=$BINS/qmllint
[ -x "$QMLLINT" ] || { echo "qml_lint: $QMLLINT missing (scripts/setup.sh installs it)" >&2; exit 2; }

# The build's resource files tell qmllint which module each source file belongs to.
set --
for qrc in "$BUILD"/src/.rcc/*.qrc; do
    set -- "$@" --resource "$qrc"
done
files=$(find src -name '*.qml' | sort)

# --bare: only the build's modules and this Qt's, never a stray module from elsewhere.
# shellcheck disable=SC2086 # the file names have no spaces
if report=$("$QMLLINT" --bare -I "$BUILD/qml" -I "$QML_DIR" "$@" $files 2>&1); then
    echo "qml_lint: $(echo "$files" | wc -l) files, no warnings"
    exit 0
fi
warnings=$(echo "$report" | sed -n 's/^\(Warning\|Error\): //p')
if [ -z "$warnings" ]; then
    # Failed without a warning of its own (a crash, an unreadable file): show all it said.
    echo "$report" >&2
    echo "qml_lint: qmllint failed" >&2
    exit 1
fi
echo "$warnings" | sed 's/^/qml_lint: /' >&2
echo "qml_lint: warnings: $(echo "$warnings" | wc -l)" >&2
exit 1
