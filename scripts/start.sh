#!/usr/bin/env bash
# Installs what the suite needs to build and run, builds it (without its tests) and starts the
# monitoring station.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-debian.sh"
"$here/scripts/build.sh" -DSUITE_BUILD_TESTS=OFF
bin="${BUILD_DIR:-$here/build}/bin"
if [ -x "$bin/orbsen" ]; then
    exec "$bin/orbsen" "$@"
fi
echo "The monitoring station (orbsen) is not built yet. Programs in $bin:"
found=0
for p in orbsen config player watchdog calc; do
    [ -x "$bin/$p" ] && { echo "  $p"; found=1; }
done
[ "$found" -eq 1 ] || echo "  (none yet: the camera engine library and its tools and tests are built)"
ls "$bin" 2>/dev/null | sed 's/^/  built: /'
