#!/usr/bin/env bash
# Builds everything and runs OrvelHub. Without a console attached it runs against the
# emulated console (build/bin/orvel-console, which also takes commands on this terminal:
# "help" lists them); without a display it runs under Xvfb.
#   ORVEL_EMULATED=1     use the emulated console even when a real one is attached
#   ORVEL_CONSOLE_ARGS   extra options for orvel-console, e.g. "--frames /tmp/frames"
#   ORVEL_XVFB_WAIT      seconds to wait for Xvfb to get ready (default 15; checked before the build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_BUILD_DIR:-$here/build}

# An interrupt (SIGINT, SIGTERM, SIGHUP) before the program runs, at any step, ends what this
# script started (the build, the server's watcher and server), removes the server's folder with
# its cookie, then ends the script by that signal. An error exit cleans up the same way; the
# program, once it runs, handles these signals itself.
xvfb_dir=""
found=() leaders=()
# Puts in $found the processes below process $1, and in $leaders those of them that lead a
# process group other than this script's (the server's watcher, say), read from /proc in one
# pass (the kernel may lack /proc/<pid>/task/<tid>/children).
# shellcheck disable=SC2206 # the fields split are numbers and a state letter
find_below() {
    local stat line fields pid ppid pgrp child queue own
    local -A below=() leads=()
    found=() leaders=()
    # The fields after the process name, which may hold spaces and parentheses: state, parent,
    # process group...
    read -r line </proc/$$/stat
    fields=(${line##*) })
    own=${fields[2]}
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        pid=${stat#/proc/}
        pid=${pid%/stat}
        fields=(${line##*) })
        ppid=${fields[1]} pgrp=${fields[2]}
        below[$ppid]+=" $pid"
        [ "$pgrp" != "$pid" ] || [ "$pgrp" = "$own" ] || leads[$pid]=1
    done
    queue=("$1")
    while ((${#queue[@]})); do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        for child in ${below[$pid]:-}; do
            found+=("$child")
            [ -z "${leads[$child]:-}" ] || leaders+=("$child")
            queue+=("$child")
        done
    done
}
# Whether process $1 still runs (an ended one waiting for its parent does not).
running() {
    local line
    read -r line 2>/dev/null </proc/"$1"/stat || return 1
    line=${line##*) }
    [ "${line%% *}" != Z ]
}
# Ends everything this script started: each process found below it and each group one of them
# leads, so what the watcher starts meanwhile ends too (a group is inherited). What has not
# ended 3 s after SIGTERM (a server that ignores it, say, whose watcher the same SIGTERM
# ended) gets SIGKILL. Then removes the server's folder.
end_started() {
    local pid i left
    find_below $$
    for pid in "${leaders[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    for pid in "${found[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for ((i = 0; i < 60; i++)); do
        left=0
        for pid in "${found[@]}"; do
            if running "$pid"; then
                left=1
                break
            fi
        done
        [ "$left" = 1 ] || break
        sleep 0.05
    done
    if [ "$left" = 1 ]; then
        for pid in "${leaders[@]}"; do
            kill -KILL -- "-$pid" 2>/dev/null || true
        done
        for pid in "${found[@]}"; do
            kill -KILL "$pid" 2>/dev/null || true
        done
    fi
    wait || true
    [ -z "$xvfb_dir" ] || rm -rf "$xvfb_dir"
    xvfb_dir=""
}
interrupted() {
    # A second Ctrl-C does not cut the cleaning short.
    trap '' INT TERM HUP
    end_started
    trap - EXIT "$1"
    kill "-$1" $$
}
trap 'interrupted INT' INT
trap 'interrupted TERM' TERM
trap 'interrupted HUP' HUP
trap end_started EXIT

use_xvfb=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    use_xvfb=1
    patience=${ORVEL_XVFB_WAIT:-15}
    if ! [[ $patience =~ ^[0-9]*[.]?[0-9]+$ ]] || [[ $patience =~ ^[0.]+$ ]]; then
        echo "ORVEL_XVFB_WAIT must be a number of seconds above 0, not \"$patience\"." >&2
        exit 1
    fi
fi

# The build runs beside this script, which waits for it: an interrupt reaches the script at
# once, not after the build. It keeps the terminal (sudo may ask for a password there) and
# takes Ctrl-C as a command in the foreground does.
(
    trap - INT QUIT
    export ORVEL_BUILD_QUIET=1
    exec "$here/scripts/build.sh"
) <&0 &
wait $! || exit $?

console_attached() {
    local dev
    for dev in /sys/bus/usb/devices/*; do
        [ -r "$dev/idVendor" ] && [ -r "$dev/idProduct" ] || continue
        if [ "$(cat "$dev/idVendor")" = "1209" ] && [ "$(cat "$dev/idProduct")" = "0520" ]; then
            return 0
        fi
    done
    return 1
}

if [ ! -x "$build/bin/OrvelHub" ]; then
    echo "OrvelHub was not built: $build/bin/OrvelHub is missing (see the build output above)." >&2
    exit 1
fi
cmd=("$build/bin/OrvelHub" "$@")
# The web engine of the chat and counter widgets will not start as root with its sandbox.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
    echo "Running as root: the widgets' web engine runs without its sandbox." >&2
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ "${ORVEL_EMULATED:-0}" = "1" ] || ! console_attached; then
    echo "No console attached: running OrvelHub against the emulated console (type \"help\")." >&2
    read -r -a console_args <<<"${ORVEL_CONSOLE_ARGS:-}"
    # The console reads its commands from this terminal: lines typed while the build ran
    # (a "quit", say) would reach it at once and end the run before it began.
    if [ -t 0 ]; then
        typed=""
        while IFS= read -r -t 0.05 line; do typed+="$line "; done || true
        if [ -n "$typed" ]; then
            echo "Ignored what was typed before the console ran: $typed" >&2
        fi
    fi
    cmd=("$build/bin/orvel-console" "${console_args[@]}" -- "${cmd[@]}")
fi

# Starts Xvfb for this run and sets DISPLAY and XAUTHORITY. The server lives in a session of
# its own: Ctrl-C reaches only the program (OrvelHub, or orvel-console, which ends OrvelHub),
# which ends in order while its display still stands; a small watcher beside the server stops
# it once this script's process, the program after the exec below, has ended.
# The display is named explicitly, not chosen with -displayfd: only then does the server hold
# its lock file (/tmp/.X<n>-lock) as other X servers do, so it never takes a display in use.
# A server that is not ready within ORVEL_XVFB_WAIT seconds is ended, and so is the run.
# An interrupt while it starts reaches this script alone, which ends the watcher and the server
# (see end_started above).
start_xvfb() {
    local dir cookie status display
    xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/orvel-xvfb.XXXXXX")
    dir=$xvfb_dir
    mkfifo "$dir/display"
    # The server takes every cookie of its file, whatever display the entry names.
    cookie=$(mcookie)
    : >"$dir/Xauthority"
    xauth -q -f "$dir/Xauthority" add :0 . "$cookie"
    setsid bash -c '
        dir=$1 watched=$2 patience=$3
        # The first line says "ok <display>" or "failed", then why it failed.
        exec 3>"$dir/display"
        # A lock file (a stale one too: the server takes that over only when it is safe), a
        # socket or an abstract socket (seen across private /tmp folders) means in use.
        taken() {
            [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
                grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
        }
        # Ends a server that has not ended by itself (one that ignores SIGTERM is killed); the
        # server removes its lock as it ends, one left by a server that could not is removed
        # here, as long as it is still that server'"'"'s.
        stop() {
            local server=$1 display=$2 i
            kill "$server" 2>/dev/null
            for ((i = 0; i < 40; i++)); do
                kill -0 "$server" 2>/dev/null || break
                sleep 0.05
            done
            kill -KILL "$server" 2>/dev/null
            wait "$server" 2>/dev/null
            if [ "$(tr -d " \n" 2>/dev/null <"/tmp/.X$display-lock")" = "$server" ]; then
                rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
            fi
        }
        ready=0
        trap "ready=1" USR1
        server="" display="" tries=0 reason=""
        for ((n = 0; n < 1000 && tries < 10; n++)); do
            taken "$n" && continue
            tries=$((tries + 1))
            ready=0
            # A server that starts with SIGUSR1 ignored sends it to its parent once it accepts
            # connections.
            (trap "" USR1 && exec Xvfb ":$n" -nolisten tcp -auth "$dir/Xauthority" -screen 0 1280x1024x24) \
                </dev/null >"$dir/xvfb.log" 2>&1 3>&- &
            server=$!
            sleep "$patience" &
            timer=$!
            while [ "$ready" = 0 ] && kill -0 "$server" 2>/dev/null && kill -0 "$timer" 2>/dev/null &&
                kill -0 "$watched" 2>/dev/null; do sleep 0.05; done
            kill "$timer" 2>/dev/null
            wait "$timer" 2>/dev/null
            if [ "$ready" = 1 ] && kill -0 "$server" 2>/dev/null; then
                display=$n
                break
            fi
            # The run ended while the server started: nobody is left to use it.
            if ! kill -0 "$watched" 2>/dev/null; then
                stop "$server" "$n"
                rm -rf "$dir"
                exit 1
            fi
            if kill -0 "$server" 2>/dev/null; then
                stop "$server" "$n"
                reason="Xvfb did not get ready within $patience s (ORVEL_XVFB_WAIT sets the wait); it was ended."
                break
            fi
            wait "$server" 2>/dev/null
            # Another server took the display since it looked free: the next one. Any other
            # failure would only repeat.
            grep -qE "already active|already running|listening sockets" "$dir/xvfb.log" || break
        done
        if [ -z "$display" ]; then
            echo failed >&3
            if [ "$tries" = 0 ]; then
                echo "no free display number below 1000" >&3
            else
                [ -z "$reason" ] || echo "$reason" >&3
                cat "$dir/xvfb.log" >&3
            fi
            exec 3>&-
            rm -rf "$dir"
            exit 1
        fi
        echo "ok $display" >&3
        exec 3>&-
        while kill -0 "$watched" 2>/dev/null && kill -0 "$server" 2>/dev/null; do sleep 0.2; done
        if kill -0 "$watched" 2>/dev/null; then
            echo "Xvfb ended early:" >&2
            cat "$dir/xvfb.log" >&2
        fi
        stop "$server" "$display"
        rm -rf "$dir"
    ' orvel-xvfb "$dir" "$$" "$patience" </dev/null >/dev/null &
    exec 4<"$dir/display"
    status="" display=""
    read -r status display <&4 || true
    if [ "$status" != ok ]; then
        echo "Xvfb did not start:" >&2
        cat <&4 >&2
        exit 1
    fi
    exec 4<&-
    xauth -q -f "$dir/Xauthority" add ":$display" . "$cookie"
    export DISPLAY=":$display" XAUTHORITY="$dir/Xauthority"
}

if [ "$use_xvfb" = 1 ]; then
    echo "No display: running under Xvfb." >&2
    start_xvfb
fi
# From here the program handles the interrupts; one that comes before it runs ends the script
# by its signal, and the watcher ends the server.
trap - INT TERM HUP EXIT
exec "${cmd[@]}"
