#!/usr/bin/env bash
# Builds ccommit and its tests in build-fallbacks/ with the fallback of every platform feature
# check forced on (pipe and FD_CLOEXEC instead of pipe2, fork instead of vfork, /dev/urandom
# instead of getentropy, no WCOREDUMP, a dynamic executable), as a system without those
# features would build it, and runs the whole test suite on that build (the "fallbacks" preset
# of CMakePresets.json). Debug, so that assertions are checked too.
# Usage: tools/test-fallbacks.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
tools/test-preset.sh fallbacks "$@" || status=$?
# The suite above means something only if the build did take the fallbacks.
platform=build-fallbacks/base/include/base/platform.h
if [ -f "$platform" ] && ! grep -q 'CCOMMIT_HAVE_PIPE2 0' "$platform"; then
  echo "test-fallbacks: build-fallbacks/ was built with pipe2, not with its fallback" >&2
  exit 1
fi
exit "$status"
