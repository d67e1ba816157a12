#!/usr/bin/env bash
# Builds everything with the given preset (release by default) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/deps.sh test
cmake --preset "$preset" -DQOR_BUILD_TESTS=ON >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
