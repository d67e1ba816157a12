#!/usr/bin/env bash
# Builds the library (release flags, no tests) and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release -B build/demo -DQOR_BUILD_TESTS=OFF -DQOR_BUILD_BENCH=OFF >/dev/null
cmake --build build/demo --target qor_demo
./build/demo/bin/qor_demo "$@"
