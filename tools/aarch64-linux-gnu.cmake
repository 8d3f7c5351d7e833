# CMake toolchain file for a cross build to 64-bit ARM Linux with Debian's cross compiler
# (package g++-aarch64-linux-gnu). Programs built here that run at build or test time (the test
# binaries, and GoogleTest's discovery of their cases) run under qemu-user
# (package qemu-user-static). The arm64 preset of CMakePresets.json, which tools/test-arm64.sh
# builds, uses it; by hand:
#
#   cmake -S . -B build-arm64 --toolchain tools/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)

# Libraries and headers come only from the cross compiler's own tree, never from the build
# machine's /usr: a package found there would be built for the wrong processor. The contract's
# parsers are the exception, named one by one as cache variables (the arm64 preset of
# CMakePresets.json: header-only toml++ and nlohmann-json, and libyaml.a of Debian's arm64
# package libyaml-dev:arm64); by hand, pass the same -D settings.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
