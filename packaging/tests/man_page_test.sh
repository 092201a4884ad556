#!/usr/bin/env bash
# man_page_test.sh BUILD_DIR SOURCE_DIR: the installed man page renders without
# a single warning from groff or man, and names intro.com in the data folder of
# the install; the page of an install without intro.com (the play preset's)
# renders as cleanly and names no intro.com at all.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 source=$2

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
grep -q "dosbox /usr/share/kobaltmuehle95/intro.com" <<<"$text" || fail "no DOSBox example"

# The page as an install without intro.com writes it.
mkdir "$scratch/no_dos"
cmake -D man_page_source="$source/packaging/kobaltmuehle95.6.in" -D man_page_work_dir="$scratch/no_dos" \
  -D program_name=kobaltmuehle95 -D program_version=0 -D data_dir=share/kobaltmuehle95 \
  -D man_dir=share/man -D dos_program= -D CMAKE_INSTALL_PREFIX="$scratch/no_dos/usr" \
  -P "$source/packaging/install_man_page.cmake" >"$scratch/no_dos.log" 2>&1 ||
  fail "the page without intro.com: $(cat "$scratch/no_dos.log")"
bare=$scratch/no_dos/kobaltmuehle95.6
gzip -dc "$scratch/no_dos/usr/share/man/man6/kobaltmuehle95.6.gz" >"$bare"
warnings=$(groff -man -ww -z "$bare" 2>&1) || fail "groff failed without intro.com: $warnings"
[[ -z $warnings ]] || fail "groff warns without intro.com: $warnings"
bare_text=$(MANWIDTH=200 man -l "$bare" 2>/dev/null | col -b)
for section in FILES EXAMPLES; do
  grep -q "^$section\$" <<<"$bare_text" || fail "no $section section without intro.com"
done
! grep -n "intro\.com\|DOSBox\|dosbox" <<<"$bare_text" ||
  fail "the page of an install without intro.com names it (lines above)"
echo "the man page renders without warnings"
