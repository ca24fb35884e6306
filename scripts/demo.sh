#!/usr/bin/env bash
# Sets up, builds and runs the demo on the built-in test picture. PNGs, and a contact sheet of
# them all, go to ./pimconv-demo (or the folder given as the first argument). Only the library
# and the tool are built, in build-demo, so only their packages are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
# The tool alone: the tests and benchmarks need packages the demo does not.
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIMCONV_BUILD_TESTS=OFF \
  -DPIMCONV_BUILD_BENCH=OFF >/dev/null
cmake --build build-demo --target pimconv_tool
out="${1:-pimconv-demo}"
./build-demo/tools/pimconv demo --out "$out"
echo "pictures: $out/ (one PNG per converter; all of them side by side in $out/contact-sheet.png)"
