#!/usr/bin/env bash
# Installs everything the suite needs to build, run and test on Debian 12, from Debian's packages.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libx11-xcb-dev libxkbcommon-dev
    libturbojpeg0-dev libjpeg62-turbo-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth ffmpeg libxcb-xtest0-dev
    clang libclang-rt-14-dev
    fonts-dejavu-core fonts-liberation
    motion
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
