#!/usr/bin/env bash
# No package that the set-up installs (for the suite or for its tests) brings a service onto the machine:
# the suite must not install another surveillance service, nor any peer that starts at boot.
# Usage: packages-bring-no-service.sh <setup-debian.sh>. Skipped (77) where dpkg is not at hand.
set -euo pipefail
setup="$1"
command -v dpkg-query >/dev/null || exit 77
checked=0
status=0
for p in $(bash "$setup" --tests --list); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        echo "not installed, not checked: $p"
        continue
    fi
    checked=$((checked + 1))
    services=$(dpkg -L "$p" | grep -E '^/(usr/)?lib/systemd/system/[^/]+\.(service|socket|timer)$|^/etc/init\.d/.' || true)
    if [ -n "$services" ]; then
        echo "$p brings a service: $services"
        status=1
    fi
done
echo "packages checked: $checked"
[ "$checked" -gt 0 ] || exit 77
exit "$status"
