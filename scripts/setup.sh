#!/bin/sh
# Installs every Debian 12 package that building, testing and running need.
# Idempotent: only missing packages are installed, and apt-get update runs only then.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git
qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
qt6-svg-dev qt6-httpserver-dev qt6-shadertools-dev libqt6svg6 libqt6opengl6-dev
qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
qml6-module-qttest qml6-module-qtquick-dialogs qml6-module-qt-labs-platform
qt6-qpa-plugins qt6-image-formats-plugins
qcoro-qt6-dev qtkeychain-qt6-dev libsqlite3-dev libbenchmark-dev
libgl1-mesa-dri libegl1 libxkbcommon-x11-0
xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools
at-spi2-core python3-pyatspi
fonts-noto-core fonts-noto-ui-core fonts-noto-color-emoji
openssl ca-certificates
poppler-utils
systemd python3-dbusmock
libsodium-dev libarchive-dev
clang clang-format-14 libclang-rt-14-dev llvm lld
desktop-file-utils appstream lintian dpkg-dev file
g++-mingw-w64-x86-64-posix
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $missing
fi
