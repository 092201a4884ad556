#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs all tests: intro.com
# first (the dos preset), since the DOSBox tests of the dev preset run it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
cmake --workflow --preset dos
cmake --workflow --preset test
