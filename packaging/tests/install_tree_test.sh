#!/usr/bin/env bash
# install_tree_test.sh BUILD_DIR VERSION DOS_PROGRAM LIBDIR: an install into a
# DESTDIR holds exactly the listed files, as does each of its two parts (the
# player and the video module) installed alone, and the installed program runs
# and records a video with the installed module.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2 dos_program=$3 libdir=$4
require_dos_program "$dos_program"

for part in all player video; do
  install_build "$build" "$scratch/$part" "${part#all}"
  diff -u <(expected_files "$part" "$dos_program" "$libdir") <(files_under "$scratch/$part") ||
    fail "the install ($part) differs from its list of files (- expected, + installed)"
done

root=$scratch/all
program=$root/usr/bin/kobaltmuehle95
[[ -x $program ]] || fail "$program is not executable"
[[ $("$program" --version) == "kobaltmuehle95 $version" ]] ||
  fail "--version says \"$("$program" --version)\", not \"kobaltmuehle95 $version\""

# Headless from the install, in a folder of its own: a key at 2 s ends the run.
mkdir "$scratch/run"
status=0
(cd "$scratch/run" && "$program" --headless --key 2s:space --trace intro.trace) || status=$?
[[ $status -eq 0 ]] || fail "the installed program exited with status $status"
grep -q '^[0-9]* exit 0$' "$scratch/run/intro.trace" || fail "the trace does not end in exit 0"
(cd "$scratch/run" && "$program" --headless --until 1s --record run.mp4) ||
  fail "the installed program did not record run.mp4 with the installed video module"
file -b "$scratch/run/run.mp4" | grep -q '^ISO Media, MP4' ||
  fail "run.mp4 is not an MP4 file: $(file -b "$scratch/run/run.mp4")"

for size in 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/kobaltmuehle95.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
    fail "$icon: $(file -b "$icon")"
done

if [[ -n $dos_program ]]; then
  cmp "$dos_program" "$root/usr/share/kobaltmuehle95/intro.com" ||
    fail "the installed intro.com differs from $dos_program"
fi
echo "install holds the $(expected_files all "$dos_program" "$libdir" | wc -l) listed files; the program runs"
