#!/usr/bin/env bash
# Builds ccommit and its tests in build-test/ (the "test" preset of CMakePresets.json:
# RelWithDebInfo) and runs every test with ctest, then lists the skipped tests with their
# reasons.
# Usage: tools/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
exec tools/test-preset.sh test "$@"
