# Cross build for Windows x86-64 with Debian's mingw-w64 (GCC 12, posix threads).
# Tests run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -S . -B build/windows \
#     -DCMAKE_TOOLCHAIN_FILE=<this file> -DCASELOOM_WINDOWS_DEPS=<prefix of install-windows-deps.sh>

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_triple}-windres)
set(CMAKE_AR ${_mingw_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compile projects get their own copy of the toolchain; hand them the deps prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CASELOOM_WINDOWS_DEPS)
set(CASELOOM_WINDOWS_DEPS "" CACHE PATH "Prefix filled by install-windows-deps.sh")

# Only the mingw sysroot and our deps prefix: the host's /usr must never leak in
# (its glibc headers would shadow the mingw ones).
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
if(CASELOOM_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${CASELOOM_WINDOWS_DEPS})
  # pkg-config reads only the deps prefix; the host's .pc files describe Linux builds.
  set(ENV{PKG_CONFIG_LIBDIR} ${CASELOOM_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no libgcc/libstdc++/winpthread DLLs to ship or to find under Wine.
# GCC 12 defines std::type_info::operator== inline in C++23 and also out of line in
# libstdc++.a(tinfo.o); unoptimised objects keep their copy and a static link then
# fails with "multiple definition" (GCC PR 110572). Both copies are the same code;
# the Linux build still reports genuine duplicates.
set(_mingw_link "-static -static-libgcc -static-libstdc++ -Wl,--allow-multiple-definition")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_mingw_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_mingw_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_mingw_link}")

# Windows 10 API level (asio and the wide-char file APIs need it).
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")

# Tests run under Wine in a prefix of the build folder. Debian's /usr/bin/wine
# picks the 64-bit loader and, unless WINEDEBUG silences it, prints a hint about
# a missing 32-bit wine on every start. Without the DLL overrides a fresh prefix
# offers to download Mono and Gecko. Wine maps Windows file names to Unix ones in
# the locale's charset: under LC_ALL=C names with "ä" fail with ERROR_FILE_NOT_FOUND.
find_program(CASELOOM_WINE NAMES wine wine64 REQUIRED)
set(CASELOOM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CASELOOM_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8
    ${CASELOOM_WINE})
