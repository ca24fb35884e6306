# Cross build of pimConv.dll for 32-bit x86 Windows with Debian's mingw-w64 toolchain:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
# The runtime is linked statically, so the DLL and the test programs import only from the
# system's own DLLs. Tests run under Wine through scripts/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PIMCONV_MINGW_TRIPLE i686-w64-mingw32)
# The posix threading flavour when installed (GoogleTest's std::thread/mutex uses need it),
# otherwise the default one.
find_program(PIMCONV_MINGW_CXX NAMES ${PIMCONV_MINGW_TRIPLE}-g++-posix ${PIMCONV_MINGW_TRIPLE}-g++ REQUIRED)
find_program(PIMCONV_MINGW_CC NAMES ${PIMCONV_MINGW_TRIPLE}-gcc-posix ${PIMCONV_MINGW_TRIPLE}-gcc REQUIRED)
# pimConv.dll itself is linked with the win32 flavour's runtime (see src/CMakeLists.txt).
find_program(PIMCONV_MINGW_DLL_LINKER NAMES ${PIMCONV_MINGW_TRIPLE}-g++-win32 REQUIRED)
set(CMAKE_C_COMPILER ${PIMCONV_MINGW_CC})
set(CMAKE_CXX_COMPILER ${PIMCONV_MINGW_CXX})
set(CMAKE_RC_COMPILER ${PIMCONV_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${PIMCONV_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${PIMCONV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in: no runtime DLL beside ours.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
