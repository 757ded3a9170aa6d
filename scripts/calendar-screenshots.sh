#!/bin/sh
# Saves pictures of the calendar screen in English and Arabic, and two
# taken while a timeline block is dragged with the real pointer, into the
# folder given (default: ./shots). Needs xvfb-run, xdotool and ImageMagick's
# import; run from the build folder after building calendar_screenshot.
set -e
out="${1:-shots}"
mkdir -p "$out"
tool="$(dirname "$0")/../build/tests/calendar_screenshot"
[ -x "$tool" ] || tool=./tests/calendar_screenshot
for args in "" "ar" "drag" "drag ar"; do
    # shellcheck disable=SC2086
    xvfb-run -a -s "-screen 0 1400x900x24" "$tool" "$out" $args > /dev/null
done
echo "saved in $out"
