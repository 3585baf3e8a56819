#!/usr/bin/env bash
# The set-up brings no service onto the machine that would start at boot: the packages the suite needs
# to run ship none (the suite must not install another surveillance service), and every service of a
# test peer's package is disabled.
# Usage: packages-bring-no-service.sh <setup-debian.sh>. Skipped (77) where dpkg is not at hand.
set -euo pipefail
setup="$1"
command -v dpkg-query >/dev/null || exit 77
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
services_of() {
    dpkg -L "$1" | sed -n -e 's#^/\(usr/\)\?lib/systemd/system/\([^/]*\.\(service\|socket\|timer\)\)$#unit \2#p' \
        -e 's#^/etc/init\.d/\([^/]*\)$#script \1#p'
}
run_list=$(bash "$setup" --list)
checked=0
status=0
for p in $(bash "$setup" --tests --list); do
    if ! installed "$p"; then
        echo "not installed, not checked: $p"
        continue
    fi
    checked=$((checked + 1))
    while read -r kind name; do
        [ -n "$kind" ] || continue
        if grep -qx "$p" <<<"$run_list"; then
            echo "$p, needed to run the suite, brings the service $name"
            status=1
        elif [ "$kind" = unit ] && [ "$(systemctl is-enabled "$name" 2>/dev/null || true)" = enabled ]; then
            echo "the service $name of the test peer $p is enabled"
            status=1
        elif [ "$kind" = script ] && compgen -G "/etc/rc[2-5].d/S*$name" >/dev/null; then
            echo "the boot script $name of the test peer $p is enabled"
            status=1
        fi
    done < <(services_of "$p")
done
echo "packages checked: $checked"
[ "$checked" -gt 0 ] || exit 77
exit "$status"
