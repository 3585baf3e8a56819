#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-debian.sh"
export BUILD_DIR="${BUILD_DIR:-$here/build-test}"
BUILD_TYPE=Debug "$here/scripts/build.sh" -DSUITE_SANITIZE=ON -DSUITE_WERROR=ON
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
