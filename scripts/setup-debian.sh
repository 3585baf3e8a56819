#!/usr/bin/env bash
# Installs from Debian 12's packages what the suite needs to build and run; with --tests, also what its
# tests need (test libraries, the real peers the tests talk to, clang for fuzzing). Nothing else: no
# package that brings a service of its own onto the machine, and a test peer that does is left stopped
# and disabled.
#
#   setup-debian.sh [--tests]          install what is missing
#   setup-debian.sh [--tests] --list   print the packages, one a line, and install nothing
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libturbojpeg0          # loaded by the camera engine when it starts
    fonts-dejavu-core      # captions and titles are drawn into the pictures
)
test_packages=(
    pkg-config libgtest-dev libgmock-dev libturbojpeg0-dev
    ffmpeg                 # a real camera peer: serves MJPEG over HTTP
    clang libclang-rt-14-dev
)

tests=0
list=0
for argument in "$@"; do
    case "$argument" in
        --tests) tests=1 ;;
        --list) list=1 ;;
        *) echo "usage: $0 [--tests] [--list]" >&2; exit 64 ;;
    esac
done
packages=("${run_packages[@]}")
[ "$tests" -eq 1 ] && packages+=("${test_packages[@]}")
if [ "$list" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

# A test peer is started by hand by the tests that use it, never at boot: should one of the test
# packages just installed ship a service, it is stopped and disabled again.
for p in "${missing[@]}"; do
    for t in "${test_packages[@]}"; do
        [ "$p" = "$t" ] || continue
        while read -r unit; do
            if [ -d /run/systemd/system ]; then
                "${sudo_cmd[@]}" systemctl disable --now "$unit" || true
            else
                "${sudo_cmd[@]}" systemctl disable "$unit" 2>/dev/null || true
            fi
            echo "setup: the service $unit of $p is stopped and disabled"
        done < <(dpkg -L "$p" | sed -n 's#^/\(usr/\)\?lib/systemd/system/\([^/]*\.\(service\|socket\|timer\)\)$#\2#p')
        while read -r script; do
            "${sudo_cmd[@]}" invoke-rc.d --quiet "$script" stop || true
            "${sudo_cmd[@]}" update-rc.d "$script" disable || true
            echo "setup: the service $script of $p is stopped and disabled"
        done < <(dpkg -L "$p" | sed -n 's#^/etc/init\.d/\([^/]*\)$#\1#p')
    done
done
