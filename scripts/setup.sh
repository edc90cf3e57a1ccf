#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs to build and test VEXA+: the packages, the
# configured and built tree, and the build's private Wine prefix. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VEXA_BUILD:-$root/build}

packages=(g++-mingw-w64-x86-64-posix wine wine64 cmake ninja-build googletest python3 xvfb
          mesa-vulkan-drivers libvulkan-dev libz-mingw-w64-dev glslang-tools spirv-tools libstb-dev
          x11-apps x11-utils imagemagick xdotool pulseaudio pulseaudio-utils ffmpeg
          vulkan-validationlayers fonts-dejavu-core fonts-dejavu-extra fonts-ipafont-gothic g++
          python3-numpy clang-format
          python3-aiohttp coturn stun-server openssl nftables iproute2 util-linux)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j"$(nproc)"

# The private Wine prefix, made once: Wine's background services must not inherit a test's
# output, the debugger must stay off (else a crashing program can exit 0), the home-folder
# links become real folders, and windows are unmanaged (no window manager here).
prefix="$build/wine"
if [ ! -f "$prefix/.vexa-ready" ]; then
    echo "setup: making the Wine prefix in $prefix"
    rm -rf "$prefix"
    . "$root/scripts/wine-env.sh" "$build"
    wineserver -f -p >/dev/null 2>&1 </dev/null &
    ws=$!
    wine wineboot -i >/dev/null 2>&1 </dev/null || true
    home="$prefix/drive_c/users/$(id -un)"
    for d in Desktop Documents Downloads Music Pictures Videos; do
        if [ -L "$home/$d" ]; then rm -f "$home/$d"; mkdir -p "$home/$d"; fi
    done
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
    wineserver -w || true
    kill "$ws" 2>/dev/null || true
    wait "$ws" 2>/dev/null || true
    touch "$prefix/.vexa-ready"
fi
