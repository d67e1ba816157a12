#!/usr/bin/env bash
# Builds everything with the given preset (release by default) and runs every test.
# QOR_WERROR=ON turns compiler warnings into errors (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/deps.sh test
cmake --preset "$preset" -DQOR_BUILD_TESTS=ON -DQOR_WERROR="${QOR_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
