#!/usr/bin/env bash
# Validates the AppStream metainfo, the desktop entry and the French man page.
set -euo pipefail
ROOT=$1
appstreamcli validate --no-net "$ROOT/packaging/org.tavelin.Tavelin.metainfo.xml"
desktop-file-validate "$ROOT/data/tavelin.desktop"
grep -qx 'Categories=AudioVideo;Audio;HamRadio;Education;' "$ROOT/data/tavelin.desktop"
# groff prints a warning for any macro or escape it does not understand.
warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$ROOT/packaging/tavelin.fr.1" 2>&1)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    exit 1
fi
echo "metadata: valid"
