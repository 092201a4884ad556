#!/usr/bin/env bash
# video_module_test.sh BUILD_DIR VERSION LIBDIR OTHER_VERSION_MODULE NO_VERSION_MODULE:
# the program names no libav library among the libraries it needs, the video
# module does; the player installed without the module says in one line what to
# install for an .mp4 or .webm, with status 1 and no file made, and still
# records a GIF; a module of another version or of none, and the module cut
# short, are refused the same way, before any of it is loaded or run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2 libdir=$3 other_module=$4 no_version_module=$5

needed() { readelf -d "$1" | awk '/\(NEEDED\)/ { gsub(/[][]/, "", $5); print $5 }'; }
needed "$build/bin/intro" >"$scratch/program-needed"
[[ -s $scratch/program-needed ]] || fail "readelf found no NEEDED entries in $build/bin/intro"
! grep -E '^lib(av|sw)' "$scratch/program-needed" ||
  fail "the program needs libav libraries: $(tr '\n' ' ' <"$scratch/program-needed")"
needed "$build/bin/kobaltmuehle95-video.so" | grep -q '^libavcodec' ||
  fail "the video module does not need libavcodec: $(needed "$build/bin/kobaltmuehle95-video.so")"

root=$scratch/root
install_build "$build" "$root" player
program=$root/usr/bin/kobaltmuehle95
run=$scratch/run
mkdir "$run"

# run_program ARGS...: the installed program in the run folder; its status in
# $status, its error output in $errors.
run_program() {
  status=0
  (cd "$run" && "$program" --headless --until 1s "$@") 2>"$scratch/errors" || status=$?
  errors=$(cat "$scratch/errors")
}

missing="kobaltmuehle95: recording .mp4 needs the video module (package kobaltmuehle95-video), which is not installed"
for arguments in "--record x.mp4" "--record x.gif --record x.mp4"; do
  # shellcheck disable=SC2086
  run_program $arguments
  [[ $status -eq 1 ]] || fail "$arguments without the module: status $status"
  [[ $errors == "$missing" ]] || fail "$arguments without the module said: $errors"
  [[ -z $(ls -A "$run") ]] || fail "$arguments without the module left: $(ls -A "$run")"
done
run_program --record x.webm
[[ $status -eq 1 && $errors == "${missing/.mp4/.webm}" ]] ||
  fail "--record x.webm without the module: status $status, said: $errors"

run_program --record x.gif
[[ $status -eq 0 && -z $errors ]] || fail "--record x.gif without the module: status $status, said: $errors"
file -b "$run/x.gif" | grep -q '^GIF image data' || fail "x.gif: $(file -b "$run/x.gif")"
rm "$run/x.gif"

module=$root/usr/$libdir/kobaltmuehle95/kobaltmuehle95-video.so
mkdir -p "$(dirname "$module")"
needs="kobaltmuehle95: recording .mp4 needs the video module (package kobaltmuehle95-video)"
# refused MODULE_FILE EXPECTED: with MODULE_FILE installed as the module, an
# .mp4 is one line, EXPECTED, and status 1, with no file made; 87 or 86 would
# mean the module was loaded or called.
refused() {
  cp "$1" "$module"
  run_program --record x.mp4
  [[ $status -eq 1 ]] || fail "with $2: status $status"
  [[ $errors == "$2" ]] || fail "it said: $errors; expected: $2"
  [[ -z $(ls -A "$run") ]] || fail "with $2 it left: $(ls -A "$run")"
}
refused "$other_module" "$needs, of version $version, but $module is of version 0.9.0"
refused "$no_version_module" "$needs, of version $version, but $module is of no version"
# The module cut short anywhere before the end of the last part it loads.
whole=$build/bin/kobaltmuehle95-video.so
load_end=0
while read -r offset file_size; do
  if ((offset + file_size > load_end)); then load_end=$((offset + file_size)); fi
done < <(readelf -lW "$whole" | awk '$1 == "LOAD" { print $2, $5 }')
((load_end > 70000)) || fail "the module's loaded parts end at $load_end bytes, before the cuts"
for size in 4096 50000 70000 $((load_end - 1)); do
  head -c "$size" "$whole" >"$scratch/cut.so"
  refused "$scratch/cut.so" \
    "$needs, but $module is damaged: its $size bytes end before the parts it loads do"
done
cp "$whole" "$module"
run_program --record x.mp4
[[ $status -eq 0 && -z $errors ]] || fail "with the whole module: status $status, said: $errors"
rm "$run/x.mp4"
echo "the program needs no libav library; without the module, or with one of another version," \
  "of none or cut short, a video is one line and status 1, and a GIF is recorded"
