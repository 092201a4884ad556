#!/usr/bin/env bash
# Builds the intro (installing what it needs) and runs it; arguments go to `intro`.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset play >/dev/null
cmake --build --preset play
exec build/play/bin/intro "$@"
