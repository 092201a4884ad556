#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs all tests: intro.com
# (the dos preset) and the web page (the web preset) first, since the DOSBox
# and web tests of the dev preset run them.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
cmake --workflow --preset dos
cmake --workflow --preset web
cmake --workflow --preset test
