#!/usr/bin/env bash
# Saves txt_en.png and txt_ar.png (Txt labels in English and Arabic) into the
# given folder (default /tmp). Run after building into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
QT_QPA_PLATFORM=offscreen ./build/tests/txt_screenshot "${1:-/tmp}"
echo "saved ${1:-/tmp}/txt_en.png and ${1:-/tmp}/txt_ar.png"
