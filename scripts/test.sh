#!/usr/bin/env bash
# Sets up, builds and runs every test: the native suite in a release build with warnings as
# errors, and again under AddressSanitizer and UndefinedBehaviorSanitizer. The benchmarks are
# built (not run) so that they keep compiling.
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
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure
