#!/usr/bin/env bash
# video_module_test.sh BUILD_DIR VERSION LIBDIR OTHER_VERSION_MODULE: the program names
# no libav library among the libraries it needs, the video module does; the
# player installed without the module says in one line what to install for an
# .mp4 or .webm, with status 1 and no file made, and still records a GIF; a
# module of another version is refused the same way and not called.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$1 version=$2 libdir=$3 other_module=$4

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
cp "$other_module" "$module"
run_program --record x.mp4
[[ $status -eq 1 ]] || fail "with a module of another version: status $status (86: it was called)"
other="kobaltmuehle95: recording .mp4 needs the video module (package kobaltmuehle95-video), of version $version, but $module is of version 0.9.0"
[[ $errors == "$other" ]] || fail "with a module of another version it said: $errors"
[[ -z $(ls -A "$run") ]] || fail "with a module of another version it left: $(ls -A "$run")"
echo "the program needs no libav library; without the module, or with one of another version," \
  "a video is one line and status 1, and a GIF is recorded"
