#!/usr/bin/env bash
# Builds everything and runs the whole test suite; extra arguments go to ctest (e.g. -L core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build=${ORVEL_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
# A label or pattern that selects no test is an error, not a silent success.
ctest --output-on-failure --no-tests=error -j"$jobs" "$@"
