#!/usr/bin/env bash
# man_page_test.sh BUILD_DIR: the installed man page renders without a single
# warning from groff or man, and names the data folder of the install.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1

install_build "$build" "$scratch/root"
page=$scratch/kobaltmuehle95.6
gzip -dc "$scratch/root/usr/share/man/man6/kobaltmuehle95.6.gz" >"$page"

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[[ -z $warnings ]] || fail "groff warns: $warnings"
# man-db as lintian runs it: the terminal rendering, which also checks line breaking.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
  2>&1 >/dev/null) || fail "man failed: $warnings"
[[ -z $warnings ]] || fail "man warns: $warnings"

text=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "KEY NAMES" "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section\$" <<<"$text" || fail "no $section section"
done
grep -q "/usr/share/kobaltmuehle95/intro.com" <<<"$text" ||
  fail "the page does not name /usr/share/kobaltmuehle95/intro.com"
echo "the man page renders without warnings"
