#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on a Debian 12 machine.
# Idempotent: apt-get runs only for packages that are missing. Works as root without a terminal.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

# Packages by architecture; names with ":i386" need the i386 architecture enabled.
packages=(
    cmake ninja-build g++ clang make python3 pkg-config
    googletest libgtest-dev libffi-dev
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    wine wine64 wine32:i386
    xvfb xauth x11-apps xdotool
    fonts-wine fonts-liberation2
    wamerican lua5.4 vim
    ghostscript poppler-utils
    # The clipboard tests read and fill the X clipboard the editor exchanges text with.
    xclip
)

sudo=""
if [ "$(id -u)" != 0 ]; then
    sudo="sudo"
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages present, nothing to do"
    exit 0
fi

echo "setup: missing packages: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: enabling the i386 architecture for 32-bit Wine"
    $sudo dpkg --add-architecture i386
fi
echo "setup: apt-get update"
$sudo apt-get update -qq </dev/null
echo "setup: apt-get install ${missing[*]}"
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
echo "setup: installed ${#missing[@]} packages"
