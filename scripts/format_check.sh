#!/bin/sh
# Fails when a C++ file of the project differs from the committed .clang-format, and names it.
# `scripts/format_check.sh --fix` formats them in place instead.
set -eu
cd "$(dirname "$0")/.."

FORMAT=${VU_CLANG_FORMAT:-clang-format-14}
command -v "$FORMAT" >/dev/null || { echo "format_check: $FORMAT missing (scripts/setup.sh installs it)" >&2; exit 2; }
if [ "${1:-}" = --fix ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 "$FORMAT" -i
    exit 0
fi
if ! report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 "$FORMAT" --dry-run --Werror 2>&1); then
    echo "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u | sed 's/^/format_check: differs: /' >&2
    echo "format_check: scripts/format_check.sh --fix formats them" >&2
    exit 1
fi
echo "format_check: $(git ls-files '*.cpp' '*.h' | wc -l) files match .clang-format"
