#!/usr/bin/env bash
# Builds everything and runs OrvelHub (against the emulated console when none is attached).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build=${ORVEL_BUILD_DIR:-$here/build}
if [ -x "$build/bin/OrvelHub" ]; then
    exec "$build/bin/OrvelHub" "$@"
fi
echo "Built into $build:"
find "$build/bin" "$build/lib" "$build/tests" -maxdepth 1 -type f -perm -u+x 2>/dev/null | sed "s|$build/|  |" | sort
find "$build/lib" -maxdepth 1 -name '*.so*' 2>/dev/null | sed "s|$build/|  |" | sort
echo "The OrvelHub application is not part of this build yet; the device core library and its tests are."
