#!/usr/bin/env bash
# Saves dental_chart_light.png, dental_chart_dark.png and
# dental_chart_upper_de.png into the given folder (default /tmp). Run after
# building into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
QT_QPA_PLATFORM=offscreen ./build/tests/dental_chart_screenshot "${1:-/tmp}"
echo "saved dental_chart_light.png, dental_chart_dark.png and dental_chart_upper_de.png in ${1:-/tmp}"
