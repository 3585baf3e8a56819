#!/usr/bin/env bash
# Installs from Debian 12's packages what the suite needs to build and run; with --tests, also what its
# tests need (test libraries, the real peers the tests talk to, clang for fuzzing). Nothing else: the run
# packages bring no service of their own onto the machine, and a test peer that does is left stopped and
# disabled.
#
#   setup-debian.sh [--tests]          install what is missing
#   setup-debian.sh [--tests] --list   print the packages, one a line, and install nothing
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-base-dev-tools libgl-dev
    pkg-config libxcb1-dev # the desktop services (hot keys) talk X11 through xcb
    libturbojpeg0          # loaded by the camera engine when it starts
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev  # the player's AVI export writes through FFmpeg
    fonts-dejavu-core      # captions and titles are drawn into the pictures
    xdg-utils              # xdg-open: documents and folders open in the desktop's own programs
    # The faces the forms and the pictures name, or faces of the same widths: Tahoma and MS Sans Serif
    # (Wine's, added by the programs themselves), Arial, Courier New and Times New Roman (Liberation)
    fonts-wine fonts-liberation2
    qt6-translations-l10n  # Qt's own texts (standard dialogs, buttons) in Russian
)
test_packages=(
    libgtest-dev libgmock-dev libturbojpeg0-dev
    xvfb libxcb-xtest0-dev # X11 tests: an X server of their own, keys typed through XTest
    ffmpeg                 # a real camera peer: serves MJPEG over HTTP; ffprobe reads the exported AVI files
    poppler-utils          # pdftoppm renders the player's printed page back
    desktop-file-utils     # desktop-file-validate checks the player's desktop entry
    shared-mime-info       # update-mime-database builds the MIME cache the player's file types go into
    motion                 # a real camera peer: serves the MJPEG it re-encodes (its service stays off)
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
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "$tests" -eq 1 ] || exit 0

# A test peer is started by hand by the tests that use it, never at boot: every service that a test
# package ships is stopped and disabled, at each run, so a machine set up before this rule is mended too.
for p in "${test_packages[@]}"; do
    installed "$p" || continue
    while read -r unit; do
        if [ -d /run/systemd/system ]; then
            "${sudo_cmd[@]}" systemctl disable --now --quiet "$unit" 2>/dev/null || true
        else
            "${sudo_cmd[@]}" systemctl disable --quiet "$unit" 2>/dev/null || true
        fi
    done < <(dpkg -L "$p" | sed -n 's#^/\(usr/\)\?lib/systemd/system/\([^/]*\.\(service\|socket\|timer\)\)$#\2#p')
    while read -r script; do
        "${sudo_cmd[@]}" invoke-rc.d --quiet "$script" stop 2>/dev/null || true
        "${sudo_cmd[@]}" update-rc.d "$script" disable >/dev/null 2>&1 || true
    done < <(dpkg -L "$p" | sed -n 's#^/etc/init\.d/\([^/]*\)$#\1#p')
done
