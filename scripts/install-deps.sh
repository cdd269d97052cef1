#!/usr/bin/env bash
# Installs whatever packages.txt lists and the machine lacks (apt-get, as root or with sudo).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
# Not required, installed along with the others when some are missing: Ninja makes rebuilds
# much faster (the build uses make without it).
optional=(ninja-build)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for pkg in "${wanted[@]}"; do
    installed "$pkg" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
for pkg in "${optional[@]}"; do
    installed "$pkg" || missing+=("$pkg")
done
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ -n "$sudo" ]; then
    echo "(through sudo: it may ask for your password; or install them yourself and run this again)"
fi
# Passed through sudo, which would otherwise drop it and leave debconf asking on the terminal.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
