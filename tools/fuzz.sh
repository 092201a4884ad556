#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset, clang with libFuzzer) and runs each
# for SECONDS (default 60), one after the other, from its seeds in tests/fuzz/seeds.
# What they find is written to build/fuzz/findings/TARGET/; copy an input that
# failed into the target's seeds folder, where the default test run replays it.
# Usage: tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

tools/install-deps.sh --checks
cmake --workflow --preset fuzz >/dev/null
status=0
for target in command_line png_reader; do
  corpus="build/fuzz/corpus/$target"
  findings="build/fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: $seconds s"
  "build/fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "tests/fuzz/seeds/$target" 2>&1 |
    grep -E "^(Done|stat::new_units_added|stat::peak_rss_mb|SUMMARY)" || true
  if [[ -n "$(ls -A "$findings")" ]]; then
    echo "$target: found $(ls "$findings")"
    status=1
  fi
done
exit "$status"
