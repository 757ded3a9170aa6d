#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kalvo needs.
# Idempotent: packages already installed are skipped, and the package lists are
# refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config ccache python3
  qt6-base-dev qt6-svg-dev qt6-charts-dev qt6-websockets-dev
  qt6-image-formats-plugins libqt6opengl6-dev libxkbcommon-dev
  # The camera shot: Qt Multimedia lists and runs cameras through GStreamer,
  # whose camera source and video conversion come in these plugin packages.
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev sqlite3 libzip-dev zlib1g-dev nlohmann-json3-dev libgl-dev zip unzip
  xvfb xauth x11-utils poppler-utils fonts-dejavu-core fonts-noto-core
  fonts-noto-color-emoji
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
