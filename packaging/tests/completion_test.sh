#!/usr/bin/env bash
# completion_test.sh SCRIPT: the bash completion loads and completes options,
# their values and key names, as bash would on pressing Tab.
set -euo pipefail
source "$(dirname "$0")/common.sh"
script=$(realpath "$1")

bash -n "$script" || fail "$script is not valid bash"

# Runs the completion for the command line LINE, with the cursor at its end, in a
# fresh bash; prints the candidates one a line, then the compopt calls.
complete_line() {
  COMP_LINE=$1 bash -c '
    options=()
    compopt() { options+=("compopt $*"); }
    source "$1"
    [[ $(complete -p kobaltmuehle95) == "complete -F _kobaltmuehle95 kobaltmuehle95" ]] ||
      { echo "no completion registered"; exit 1; }
    COMP_POINT=${#COMP_LINE}
    _kobaltmuehle95 || exit 1
    printf "%s\n" "${COMPREPLY[@]}" "${options[@]}"' bash "$script"
}

# offered LINE: the candidates and compopt calls on one line.
offered() {
  local output
  output=$(complete_line "$1") || fail "completing \"$1\": $output"
  paste -sd ' ' <<<"$output"
}

# line | what bash must offer (one line each, in order)
cases=(
  "kobaltmuehle95 --ke|--key"
  "kobaltmuehle95 --headless --f|--frames --fullscreen"
  "kobaltmuehle95 --headless --rec|--record --record-size --record-format --record-from"
  "kobaltmuehle95 --record-format |gif mp4 webm apng png"
  "kobaltmuehle95 --record-format w|webm"
  "kobaltmuehle95 --until |"
  "kobaltmuehle95 --refresh |vga host"
  "kobaltmuehle95 --aspect 4|4:3"
  "kobaltmuehle95 --aspect 1:|1"
  "kobaltmuehle95 --headless --key 2s:spa|space"
  "kobaltmuehle95 --key f120:pg|pgup pgdn"
  "kobaltmuehle95 --key 1s:ctrl+br|ctrl+break"
  "kobaltmuehle95 --key 1s:shift+f1|shift+f1 shift+f10 shift+f11 shift+f12"
  "kobaltmuehle95 --key 1s:sh|shift+ compopt -o nospace"
  "kobaltmuehle95 --key 1s:shift+ctrl+b|shift+ctrl+b shift+ctrl+backspace shift+ctrl+backslash shift+ctrl+break"
  "kobaltmuehle95 --key 1s:shift+s|shift+s shift+space shift+semicolon shift+slash"
  "kobaltmuehle95 --key 1s:alt+sh|alt+shift+ compopt -o nospace"
  "kobaltmuehle95 --key 1s:breaker|"
)
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=${case#*|}
  actual=$(offered "$line")
  [[ $actual == "$expected" ]] || fail "\"$line\" completes to \"$actual\", not \"$expected\""
done

# A folder for --frames, a file for --trace.
mkdir "$scratch/frames_here"
touch "$scratch/trace_here"
actual=$(cd "$scratch" && offered "kobaltmuehle95 --frames fr")
[[ $actual == "frames_here compopt -o filenames" ]] || fail "--frames completes to \"$actual\""
actual=$(cd "$scratch" && offered "kobaltmuehle95 --trace tr")
[[ $actual == "trace_here compopt -o filenames" ]] || fail "--trace completes to \"$actual\""
actual=$(cd "$scratch" && offered "kobaltmuehle95 --record tr")
[[ $actual == "trace_here compopt -o filenames" ]] || fail "--record completes to \"$actual\""
echo "the completion completes ${#cases[@]} command lines, a folder and a file as bash should"
