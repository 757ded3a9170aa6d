#!/bin/sh
# Tests wait on a condition, never for a length of time: a bare
# QTest::qWait(ms) or QTest::qSleep(ms) in a test is refused. Wait with
# QTRY_*, QSignalSpy::wait, QTest::qWaitFor or QTest::qWaitForWindowExposed;
# for a fixed interval of the program, install shorter or held timers
# through the timers seam (tests/support/test_timers.h); to let what is
# queued run, use test::runQueued(). Nothing is exempt.
#
# Usage: check-test-waits.sh [folder]   (default: the repository's tests/)
set -u
folder=${1:-$(dirname "$0")/../tests}
found=$(grep -rnE --include='*.cpp' --include='*.h' '\bq(Wait|Sleep)[[:space:]]*\(' "$folder")
if [ -n "$found" ]; then
    echo "$found"
    echo "A test waits for a length of time instead of a condition (see scripts/check-test-waits.sh)."
    exit 1
fi
echo "No test waits for a bare length of time."
