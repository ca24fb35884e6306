#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the tool need; with the
# argument "demo", only those the demo needs. Packages already present are left alone; apt-get
# runs only when something is missing.
set -euo pipefail

# What the demo needs: the compiler, CMake, Ninja and libpng for the tool.
packages=(cmake ninja-build g++ pkg-config libpng-dev)
if [ "${1:-all}" != "demo" ]; then
  packages+=(
    googletest libgtest-dev libbenchmark-dev
    # The peers the benchmarks time beside ours.
    libyuv-dev libswscale-dev libavutil-dev
    # The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
    clang libclang-rt-14-dev
    # pimConv.dll: the cross compiler, and 32-bit Wine to run its tests.
    g++-mingw-w64-i686-posix wine wine32:i386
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
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
