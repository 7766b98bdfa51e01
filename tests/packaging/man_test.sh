#!/usr/bin/env bash
# Renders the man page; any warning from groff fails.
set -euo pipefail
warnings=$(groff -man -Tutf8 -ww -z "$1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
groff -man -Tutf8 -P-cbou "$1" | grep -q "EXIT STATUS"
