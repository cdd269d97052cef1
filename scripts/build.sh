#!/usr/bin/env bash
# Configures and builds into build/ (or $ORVEL_BUILD_DIR).
#   ORVEL_BUILD_QUIET=1   one line of progress instead of the build's output, which goes to
#                         <build>/build.log (its path is printed when the build fails)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build=${ORVEL_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)
# Ninja, when present, for a new build folder: its rebuilds skip the per-target checks that
# make a do-nothing make run take a minute and more. A folder keeps the generator it has.
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
if [ "${ORVEL_BUILD_QUIET:-0}" != "1" ]; then
    cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$jobs"
    exit 0
fi

mkdir -p "$build"
log="$build/build.log"
failed() {
    echo >&2
    echo "The build failed; its whole output is in $log. The first errors:" >&2
    grep -m 8 -E "error|Error" "$log" >&2 || tail -n 20 "$log" >&2
    exit 1
}
cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 || failed
# Make's "[ NN%]" lines become one line that is rewritten in place; nothing is printed when
# there is nothing to build.
shown=0
while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case "$line" in
    *"Building "* | *"Linking "*)
        percent=""
        if [[ $line =~ \[\ *([0-9]+)%\] ]]; then
            percent=${BASH_REMATCH[1]}
        elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
        fi
        if [ -n "$percent" ]; then
            if [ -t 2 ]; then
                printf '\rBuilding OrvelHub: %3s%%' "$percent" >&2
            elif [ $shown = 0 ]; then
                echo "Building OrvelHub (output in $log)..." >&2
            fi
            shown=1
        fi
        ;;
    esac
done < <(cmake --build "$build" -j"$jobs" 2>&1; echo "ORVEL_BUILD_STATUS=$?")
status=$(tail -n 1 "$log" | sed -n 's/^ORVEL_BUILD_STATUS=//p')
[ "$status" = "0" ] || failed
[ $shown = 1 ] && [ -t 2 ] && printf '\rBuilding OrvelHub: done.\n' >&2
exit 0
