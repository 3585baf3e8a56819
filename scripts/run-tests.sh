#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-debian.sh"
export BUILD_DIR="${BUILD_DIR:-$here/build-test}"
BUILD_TYPE=Debug "$here/scripts/build.sh" -DSUITE_SANITIZE=ON -DSUITE_WERROR=ON
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300

# Fuzz targets (clang's libFuzzer) run briefly on their seed corpora.
fuzz_build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_FUZZ=ON
cmake --build "$fuzz_build" --parallel "$(nproc)" --target fuzz_stream_parser
cd "$fuzz_build"
ctest --output-on-failure -L fuzz
