#!/usr/bin/env bash
# Installs what the suite needs to build and run, builds it (without its tests) and starts the
# monitoring station over a sample installation: one fake camera on 127.0.0.1 shown on one screen.
# The sample lies in build/sample/ (records nothing); the installation in build/bin/ and its own cfg/
# are left alone. The fake camera ends with the station, or when the script is interrupted.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-debian.sh"
"$here/scripts/build.sh" -DSUITE_BUILD_TESTS=OFF
build="${BUILD_DIR:-$here/build}"
bin="$build/bin"
sample="$build/sample"
for program in orbsen fakecam samplecfg; do
    if [ ! -x "$bin/$program" ]; then
        echo "start.sh: $bin/$program was not built" >&2
        exit 1
    fi
done

fakecam_pid=
stop_fakecam() {
    if [ -n "$fakecam_pid" ]; then
        kill "$fakecam_pid" 2>/dev/null || true
        wait "$fakecam_pid" 2>/dev/null || true
    fi
}
trap stop_fakecam EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The fake camera takes a free port and says which: "fakecam: serving multipart on http://127.0.0.1:PORT/".
coproc FAKECAM { exec "$bin/fakecam" --port 0 --size 640x480; }
fakecam_pid=$FAKECAM_PID
line=
read -r -t 30 line <&"${FAKECAM[0]}" || true
if [[ ! "$line" =~ 127\.0\.0\.1:([0-9]+) ]]; then
    echo "start.sh: the fake camera did not start${line:+: $line}" >&2
    exit 1
fi
port="${BASH_REMATCH[1]}"

# Written at every start: the camera's port changes.
"$bin/samplecfg" --folder "$sample" --port "$port"
echo "start.sh: the station runs the sample in $sample; end it with Ctrl+C or \"Выход из программы\" in the screen's context menu"
status=0
SUITE_EXE_DIR="$sample" "$bin/orbsen" "$@" || status=$?
exit "$status"
