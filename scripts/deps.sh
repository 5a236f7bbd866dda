#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need, only those that are missing.
set -euo pipefail
want=(g++ cmake ninja-build ccache pkg-config qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql
      libsqlite3-dev libpq-dev fonts-nanum qt6-translations-l10n libxcb1-dev
      qt6-multimedia-dev)
if [ "${1:-}" = "--test" ]; then
  want+=(qt6-base-private-dev libgtest-dev libbenchmark-dev postgresql postgresql-contrib xvfb x11-xkb-utils xdotool socat imagemagick python3 lld)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
