#!/bin/sh
# Runs a test program against a real gnome-keyring in a private D-Bus session, unlocked
# with a test password, in temporary home and XDG folders: never the user's keyring.
# Exits 77 (reported as skipped) when the session bus or the keyring daemon is missing.
set -u
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed (packages dbus and gnome-keyring)"
        exit 77
    fi
done

home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime"
# With a display visible the keyring may wait for a password dialog; keyring jobs need
# Qt's GLib event dispatcher.
unset DISPLAY WAYLAND_DISPLAY QT_NO_GLIB DBUS_SESSION_BUS_ADDRESS

# Nothing may touch the bus before the daemon has unlocked (and so created) the keyring.
dbus-run-session -- sh -c '
    eval "$(printf %s orvel-test-password | gnome-keyring-daemon --unlock --daemonize --components=secrets)"
    exec "$@"' sh "$@"
