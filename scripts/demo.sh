#!/usr/bin/env bash
# Sets up, builds and runs the demo on the built-in test picture. PNGs go to ./pimconv-demo
# (or the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target pimconv_tool
./build/tools/pimconv demo --out "${1:-pimconv-demo}"
