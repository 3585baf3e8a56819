#!/usr/bin/env bash
# Installs what the suite and its tests need, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then runs each fuzz target briefly.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-debian.sh" --tests
export BUILD_DIR="${BUILD_DIR:-$here/build-test}"
BUILD_TYPE=Debug "$here/scripts/build.sh" -DSUITE_SANITIZE=ON -DSUITE_WERROR=ON -DSUITE_BUILD_BENCH=ON
"$here/scripts/run-fuzz.sh"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
