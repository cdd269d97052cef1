#!/usr/bin/env bash
# The private PulseAudio daemon that the sound tests share (a CTest fixture):
#   pulse_fixture.sh start DIR   starts it with its own runtime folder and home in DIR
#   pulse_fixture.sh stop DIR    stops it and removes DIR
# Never touches a system or desktop instance. Where no daemon can start, "start"
# leaves DIR/unavailable with the reason and succeeds; the tests then report SKIP.
# The daemon holds one null sink standing in for the console's USB audio device:
# six channels at 48000 Hz, with the console's USB properties.
set -u
action=${1:?start or stop}
dir=${2:?fixture folder}
export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" PULSE_SERVER="unix:$dir/runtime/pulse/native"
unset DBUS_SESSION_BUS_ADDRESS

stop() {
    if [ -f "$dir/runtime/pulse/pid" ]; then
        pid=$(cat "$dir/runtime/pulse/pid")
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid"
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null
        fi
    fi
}

case "$action" in
start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 700 "$dir/runtime" "$dir/home"
    if ! command -v pulseaudio >/dev/null; then
        echo "pulseaudio is not installed" > "$dir/unavailable"
        exit 0
    fi
    # Without --disable-shm the monitors of null sinks record silence here (memfd).
    if ! pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
        --use-pid-file=yes --log-target=file:"$dir/pulse.log" \
        -L module-native-protocol-unix \
        -L "module-null-sink sink_name=orvel_test_console channels=6 rate=48000 sink_properties=\"device.description='KD520 Console' device.bus='usb' device.vendor.id='1209' device.product.id='0520' device.serial='ORVELTEST'\"" \
        >"$dir/start.log" 2>&1; then
        { echo "pulseaudio did not start:"; cat "$dir/start.log"; } > "$dir/unavailable"
        exit 0
    fi
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && exit 0
        sleep 0.1
    done
    echo "pulseaudio did not answer" > "$dir/unavailable"
    stop
    exit 0
    ;;
stop)
    stop
    rm -rf "$dir"
    ;;
esac
