#!/usr/bin/env bash
# desktop_entry_test.sh ENTRY: the desktop entry passes desktop-file-validate
# with neither error nor warning, and starts the program outside a terminal.
set -euo pipefail
source "$(dirname "$0")/common.sh"
entry=$1

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
! grep -E 'error:|warning:' <<<"$report" || fail "desktop-file-validate: $report"
for line in Type=Application Exec=kobaltmuehle95 Icon=kobaltmuehle95 Terminal=false; do
  grep -qx "$line" "$entry" || fail "$entry lacks $line"
done
grep -qE '^Categories=(.*;)?(Game|AudioVideo);' "$entry" || fail "$entry is in no Game or AudioVideo category"
echo "the desktop entry is valid"
