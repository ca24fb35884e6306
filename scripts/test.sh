#!/usr/bin/env bash
# Sets up, builds and runs every test: the native suite in a release build with warnings as
# errors, again under AddressSanitizer (leak detection included) and UndefinedBehaviorSanitizer
# built with GCC and again with clang, the fuzz targets for a bounded run, the 32-bit Windows
# DLL with its suite cross-built and run under Wine, and the portable form cross-built for
# 64-bit ARM Linux and run under qemu-user.
# The benchmarks are built (not run) so that they keep compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== native release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIMCONV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== native build under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPIMCONV_WERROR=ON \
  -DPIMCONV_SANITIZE=address,undefined -DPIMCONV_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
  ctest --test-dir build-sanitize -j "$jobs" --output-on-failure

echo "== native build with clang under AddressSanitizer and UndefinedBehaviorSanitizer"
# Optimised, unlike the GCC run above, so that each compiler meets the sanitizers at another
# optimisation level.
CC=clang CXX=clang++ cmake -S . -B build-sanitize-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIMCONV_WERROR=ON -DPIMCONV_SANITIZE=address,undefined -DPIMCONV_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize-clang -j "$jobs"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
  ctest --test-dir build-sanitize-clang -j "$jobs" --output-on-failure

echo "== libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer), bounded runs"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIMCONV_WERROR=ON -DPIMCONV_BUILD_FUZZ=ON -DPIMCONV_BUILD_TESTS=OFF -DPIMCONV_BUILD_BENCH=OFF \
  -DPIMCONV_BUILD_TOOLS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz -j "$jobs" --output-on-failure

echo "== pimConv.dll (i686-w64-mingw32), tests under Wine"
# A private Wine prefix for this run, made once before the tests start in parallel.
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/pimconv-wine.XXXXXX")"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPIMCONV_WERROR=ON >/dev/null
cmake --build build-win -j "$jobs"
ctest --test-dir build-win -j "$jobs" --output-on-failure

echo "== 64-bit ARM Linux (portable lane form), tests under qemu-user"
cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPIMCONV_WERROR=ON >/dev/null
cmake --build build-arm64 -j "$jobs"
ctest --test-dir build-arm64 -j "$jobs" --output-on-failure
