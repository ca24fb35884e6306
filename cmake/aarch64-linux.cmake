# Cross build for 64-bit ARM Linux with Debian's aarch64 toolchain, tests run under qemu-user:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux.cmake
# No x86 instructions exist there, so every SIMD converter takes the portable lane form.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PIMCONV_ARM64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${PIMCONV_ARM64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PIMCONV_ARM64_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${PIMCONV_ARM64_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${PIMCONV_ARM64_TRIPLE})
