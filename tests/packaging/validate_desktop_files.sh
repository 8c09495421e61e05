#!/bin/sh
# Validates the desktop entry and the AppStream metainfo the build wrote: any message from
# desktop-file-validate, hints included, and any AppStream issue above the pedantic ones fail.
# Usage: validate_desktop_files.sh <desktop entry> <metainfo>
set -u
entry=$1
metainfo=$2
status=0

echo "desktop-file-validate $entry"
report=$(desktop-file-validate "$entry" 2>&1) || status=1
if [ -n "$report" ]; then
    echo "$report"
    status=1
fi

echo "appstreamcli validate --no-net --strict --pedantic --explain $metainfo"
appstreamcli validate --no-net --strict --pedantic --explain "$metainfo" || status=1

exit $status
