#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
cmake --workflow --preset test
