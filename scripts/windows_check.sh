#!/bin/sh
# Compiles, syntax only, every source under src/ and demo/ that a Windows build compiles, with
# the MinGW-w64 cross compiler against this machine's Qt, QCoro, QtKeychain, libsodium,
# libarchive and SQLite headers (their Windows builds ship the same headers). Catches code that
# builds only on Linux without a Windows machine. Also checks that every file testing a Q_OS_
# macro has a Qt header in front of the test, since before one Q_OS_WIN is never defined and the
# Windows branch silently drops out. Prints each file that fails with its errors; exits non-zero
# if any did. Passes are remembered in build/windows-check, so an unchanged file is not compiled
# twice.
set -eu
cd "$(dirname "$0")/.."

CXX=${VU_WINDOWS_CXX:-x86_64-w64-mingw32-g++-posix}
JOBS=${VU_WINDOWS_JOBS:-2}
QT=/usr/include/x86_64-linux-gnu/qt6
command -v "$CXX" >/dev/null || { echo "windows_check: $CXX missing (scripts/setup.sh installs it)" >&2; exit 2; }

# Left out: the Linux platform layers, by the list src/CMakeLists.txt builds only off Windows;
# and toast_notifications.cpp, which needs C++/WinRT (MSVC and the Windows SDK): keep it small.
linux_only=$(sed -n '/^set(VU_LINUX_PLATFORM/,/)/p' src/CMakeLists.txt | tr -d '()' |
    sed 's/set//; s/VU_LINUX_PLATFORM//' | xargs)
[ -n "$linux_only" ] || { echo "windows_check: no VU_LINUX_PLATFORM list in src/CMakeLists.txt" >&2; exit 2; }
excluded="src/platform/toast_notifications.cpp"
for name in $linux_only; do
    excluded="$excluded src/platform/$name.cpp"
done

work=$(mktemp -d)
trap 'rm -rf "$work" ${fresh:+"$fresh"}' EXIT
trap 'exit 130' INT TERM
# Outside headers come from /usr/include, which also holds glibc's: only theirs are shown to the
# cross compiler. The moc's output a source includes is not needed to check its syntax: empty.
mkdir "$work/shim" "$work/logs"
for header in sodium.h sodium archive.h archive_entry.h sqlite3.h qt6keychain; do
    ln -s "/usr/include/$header" "$work/shim/$header"
done
grep -rhoE '#include "[^"/]+\.moc"' src demo | sed 's/.*"\(.*\)"/\1/' | while read -r moc; do
    : >"$work/shim/$moc"
done
# MinGW has these POSIX headers and MSVC has not: a Windows build must not reach them.
for header in unistd.h dirent.h; do
    printf '#error <%s> is POSIX: MSVC has none\n' "$header" >"$work/shim/$header"
done

# The definitions a Windows build gives every file: the project's (CMakeLists.txt), those Qt's
# targets bring on Windows (UNICODE), and the build's own values, whose content does not matter
# (the quotes are part of them: empty C strings).
# shellcheck disable=SC2089,SC2090
flags="-fsyntax-only -std=c++20
    -DQT_NO_CAST_FROM_ASCII -DQT_NO_URL_CAST_FROM_STRING -DQT_USE_QSTRINGBUILDER -DQT_NO_KEYWORDS
    -DNOMINMAX -DUNICODE -D_UNICODE
    -DVU_SERVICE_URL=\"\" -DVU_APP_BUILD=0 -DVU_UPDATE_PUBLIC_KEY=\"\"
    -DVU_DEMO_DATA_DIR=\"\" -DVU_DEMO_UPDATES_DIR=\"\"
    -Isrc -Isrc/api -Isrc/family -Isrc/family_page -Isrc/help -Isrc/i18n -Isrc/platform -Isrc/reminders -Isrc/sharing -Isrc/store -Isrc/updates -Isrc/utils -Idemo
    -isystem $QT"
for module in QtCore QtConcurrent QtGui QtNetwork QtSvg QtQml QtQmlIntegration QtQuick \
    QtQuickControls2 QtHttpServer; do
    flags="$flags -isystem $QT/$module"
done
flags="$flags -isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro -isystem /usr/include/qcoro6/QCoro"
flags="$flags -isystem $work/shim"

# What comes before a file's first Q_OS_ test must define it: the lines in front of the test,
# then an #error if Q_OS_WIN is still unknown, through the preprocessor only. Every file takes
# part, the Linux-only ones too.
grep -rlE '^[[:space:]]*#[[:space:]]*(if|elif).*Q_OS_' src demo --include='*.h' --include='*.cpp' | sort \
    >"$work/os_tests"
while read -r file; do
    probe="$work/probe_$(echo "$file" | tr '/.' '__').cpp"
    sed -n '/^[[:space:]]*#[[:space:]]*\(if\|elif\).*Q_OS_/q; /^#pragma once/d; p' "$file" >"$probe"
    printf '#if !defined(Q_OS_WIN)\n#error %s tests Q_OS_ before any Qt header defines it\n#endif\n' \
        "$file" >>"$probe"
    # shellcheck disable=SC2086,SC2090
    if ! $CXX -E -o /dev/null $flags -isystem "$QT/QtDBus" -iquote "$(dirname "$file")" "$probe" \
        >"$work/logs/order.log" 2>&1; then
        echo "FAILED: $file (Q_OS_ tested before a Qt header)"
        cat "$work/logs/order.log"
        : >"$work/logs/order_$(echo "$file" | tr '/' '_').failed"
    fi
done <"$work/os_tests"

find src demo -name '*.cpp' | sort >"$work/all"
: >"$work/sources"
while read -r file; do
    case " $excluded " in
    *" $file "*) ;;
    *) echo "$file" >>"$work/sources" ;;
    esac
done <"$work/all"

# The project's precompiled header, built once for this compiler: with it each file's check
# takes a third of the time.
mkdir "$work/pch"
grep -v '^#pragma once' src/precompiled.h >"$work/pch/precompiled.h"
# shellcheck disable=SC2086,SC2090
if ! $CXX ${flags#-fsyntax-only} -x c++-header -o "$work/pch/precompiled.h.gch" "$work/pch/precompiled.h" >"$work/logs/pch.log" 2>&1; then
    echo "FAILED: src/precompiled.h"
    cat "$work/logs/pch.log"
    exit 1
fi

# A file whose preprocessed text (line markers aside, as they hold this run's temporary paths)
# passed with the same compiler before is not compiled again: the answer cannot differ. The
# cache keeps only this run's passes.
cache=build/windows-check
fresh="$cache.new.$$"
mkdir -p "$fresh"
version=$($CXX --version | head -n 1)
# shellcheck disable=SC2090
export CXX flags work cache fresh version
# shellcheck disable=SC2016
xargs -P "$JOBS" -n 1 sh -c '
    name=$(echo "$1" | tr "/" "_")
    log="$work/logs/$name"
    pre="$work/$name.ii"
    # shellcheck disable=SC2086
    if $CXX $flags -E -o "$pre" "$1" >"$log" 2>&1; then
        key=$({ echo "$version"; grep -v "^# [0-9]" "$pre"; } | sha256sum | cut -d " " -f 1)
        # shellcheck disable=SC2086
        if [ -e "$cache/$key" ] ||
            $CXX $flags -include "$work/pch/precompiled.h" -Winvalid-pch "$1" >"$log" 2>&1; then
            : >"$fresh/$key"
            rm -f "$pre"
            exit 0
        fi
    fi
    rm -f "$pre"
    { echo "FAILED: $1"; cat "$log"; } >"$log.failed"
    cat "$log.failed"' sh <"$work/sources"
rm -rf "$cache"
mv "$fresh" "$cache"

checked=$(wc -l <"$work/sources")
ordered=$(wc -l <"$work/os_tests")
failed=$(find "$work/logs" -name '*.failed' | wc -l)
if [ "$failed" -ne 0 ]; then
    echo "windows_check: $failed failures ($checked files compiled, $ordered checked for Q_OS_ order)" >&2
    exit 1
fi
echo "windows_check: $checked files compile for Windows; $ordered test Q_OS_ after a Qt header"
