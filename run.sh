#!/usr/bin/env bash
# Builds the intro (installing what it needs) and runs it; arguments go to `intro`.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target intro_program
exec build/release/bin/intro "$@"
