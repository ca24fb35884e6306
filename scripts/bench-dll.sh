#!/usr/bin/env bash
# Builds pimConv.dll (lane form MMX, or the one given: scripts/bench-dll.sh SSE2) with the mingw
# toolchain and times every converter by ordinal under Wine. Needs scripts/install-deps.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
form="${1:-MMX}"
dir="build-win-bench-${form,,}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPIMCONV_SIMD="$form" -DPIMCONV_BUILD_TESTS=OFF \
  -DPIMCONV_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" --target dll_timing >/dev/null
scripts/wine-run.sh "$dir/bin/dll_timing.exe" "$dir/bin/pimConv.dll" "${2:-5}"
