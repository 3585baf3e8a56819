#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while (FUZZ_SECONDS, default 15).
# A crash fails the run and leaves the input that caused it in the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${FUZZ_SECONDS:-15}"
CXX=clang++ CC=clang cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
mkdir -p "$build/fuzz-artifacts"
# The INI locks and runtime files of the code under test go into a folder of this run's own, not into
# the user's runtime folder or a shared one in /tmp.
runtime="$(mktemp -d "${TMPDIR:-/tmp}/suite-fuzz-runtime-XXXXXX")"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
passed=0
failed=0
for fuzzer in "$build"/fuzz-bin/fuzz_*; do
    name="$(basename "$fuzzer")"
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    seeds="$here/tests/fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    dict="$here/tests/fuzz/${name#fuzz_}.dict"
    dict_arg=()
    [ -f "$dict" ] && dict_arg=("-dict=$dict")
    if ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 "${dict_arg[@]}" \
        -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" $seeds >"$build/fuzz-artifacts/$name.log" 2>&1; then
        echo "fuzz: $name ok ($(grep -o 'Done [0-9]* runs' "$build/fuzz-artifacts/$name.log" || true))"
        passed=$((passed + 1))
    else
        echo "fuzz: $name FAILED"; tail -n 30 "$build/fuzz-artifacts/$name.log"
        failed=$((failed + 1))
    fi
done
echo "fuzz targets: $passed clean, $failed crashed"
[ "$failed" -eq 0 ]
