#!/usr/bin/env bash
# Sets up, builds and runs every test: the native suite in a release build with warnings as
# errors, again under AddressSanitizer (leak detection included) and UndefinedBehaviorSanitizer
# built with GCC and again with clang, the fuzz targets for a bounded run, the AVX2 form natively
# where the processor has it, the 32-bit Windows DLL (MMX, and again SSE2) with its suite
# cross-built and run under Wine, and the portable form cross-built for 64-bit ARM Linux and run
# under qemu-user.
# The benchmarks are built (not run) so that they keep compiling.
#
# Builds stay quiet: each stage's configure, build and test output goes to build-logs/STAGE.log
# and is shown only when the stage fails. The run ends with one line per stage (tests passed,
# time) and a total.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
logs=build-logs
mkdir -p "$logs"

summary=()
total_passed=0
total_failed=0

# stage NAME BUILD_DIR [cmake options...]: configures, builds and runs ctest in BUILD_DIR.
# ctest's own environment comes from the caller (see the sanitizer stage).
stage() {
  local name=$1 dir=$2
  shift 2
  local log="$logs/$name.log" start=$SECONDS
  echo "== $name"
  if ! { cmake -S . -B "$dir" -G Ninja -DPIMCONV_WERROR=ON "$@" &&
         cmake --build "$dir" -j "$jobs" &&
         ctest --test-dir "$dir" -j "$jobs" --output-on-failure; } >"$log" 2>&1; then
    tail -n 200 "$log"
    echo "== $name FAILED (whole log: $log)"
    exit 1
  fi
  # ctest's closing count: "100% tests passed, 0 tests failed out of N".
  local line passed failed
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$(( $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line") - failed ))
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  echo "   $line"
  summary+=("$(printf '%-34s %5d passed %5ds' "$name" "$passed" $((SECONDS - start)))")
}

stage native-release build -DCMAKE_BUILD_TYPE=Release

# The 256-bit lane form behind the exports, where this processor can run it.
if grep -qw avx2 /proc/cpuinfo; then
  stage native-avx2-release build-avx2 -DCMAKE_BUILD_TYPE=Release -DPIMCONV_SIMD=AVX2 \
    -DPIMCONV_BUILD_BENCH=OFF -DPIMCONV_BUILD_TOOLS=OFF
fi

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
  stage native-asan-ubsan build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DPIMCONV_SANITIZE=address,undefined -DPIMCONV_BUILD_BENCH=OFF

# clang as well, optimised unlike the GCC stage, so that each compiler meets the sanitizers
# at another optimisation level.
CC=clang CXX=clang++ ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
  stage native-clang-asan-ubsan build-sanitize-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIMCONV_SANITIZE=address,undefined -DPIMCONV_BUILD_BENCH=OFF

CC=clang CXX=clang++ stage fuzz-bounded-runs build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIMCONV_BUILD_FUZZ=ON -DPIMCONV_BUILD_TESTS=OFF -DPIMCONV_BUILD_BENCH=OFF \
  -DPIMCONV_BUILD_TOOLS=OFF

# A private Wine prefix for this run, made once before the tests start in parallel.
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/pimconv-wine.XXXXXX")"
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
stage windows-dll-mmx-wine build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release
# The DLL for hosts known to have SSE2.
stage windows-dll-sse2-wine build-win-sse2 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPIMCONV_SIMD=SSE2

stage arm64-portable-qemu build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux.cmake \
  -DCMAKE_BUILD_TYPE=Release

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed"
