#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the tool need; with the
# argument "demo", only what building the library and the pimconv tool needs.
# Packages already present are left alone; apt-get runs only when something is missing.
set -euo pipefail

# The library and the pimconv tool (PNG files, its command line).
packages=(cmake ninja-build g++ pkg-config libpng-dev libcli11-dev)
if [ "${1:-all}" != "demo" ]; then
  packages+=(
    googletest libgtest-dev libbenchmark-dev
    # The peers the benchmarks time beside ours.
    libyuv-dev libswscale-dev libavutil-dev
    # The tool's end-to-end tests: their driver, and ffmpeg for streams to check against.
    python3 ffmpeg
    # The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
    clang libclang-rt-14-dev
    # pimConv.dll: the cross compiler, and 32-bit Wine to run its tests.
    g++-mingw-w64-i686-posix wine wine32:i386
    # pimConv.dll is linked with the win32 thread model's runtime (no TLS index kept after
    # unload).
    g++-mingw-w64-i686-win32
    # The portable form off x86: 64-bit ARM, tests under qemu-user.
    g++-aarch64-linux-gnu qemu-user
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
# wine32 is an i386 package.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
