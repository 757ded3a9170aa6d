#!/usr/bin/env python3
"""Fails on a screen that follows a feed another way than the one way.

A screen (a file of src/features/ named *_screen.cpp or .h) and a tab of
an editing panel (*_tab.cpp or .h) follow the stores, settings and the
current user they show through `follow(...)` (common_widgets/
feed_follower.h, or a table's `bindTable`/`bindStore` over it): one
refresh per burst of changes, tied to the view's lifetime. Listening to a
stream (`.listen(`, `.listenToChanges(`) or registering an observer
(`.observe(`) in such a file is refused. Comments and string literals
are ignored.

Usage: check_screen_feeds.py [SRC_DIR]   (default: the src/ beside this script)
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_continuations import blank_comments_and_strings  # noqa: E402

OTHER_WAY = re.compile(r"\.\s*(listen|listenToChanges|observe)\s*\(")
FOLLOWING_FILE = re.compile(r"_(screen|tab)\.(cpp|h)$")


def check_file(path, shown):
    with open(path, encoding="utf-8") as f:
        text = blank_comments_and_strings(f.read())
    faults = []
    for m in OTHER_WAY.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        faults.append(f"{shown}:{line}: .{m.group(1)}( in a screen; follow its feeds with follow(...) instead")
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    features = os.path.join(src, "features")
    faults = []
    files = 0
    for folder, _, names in sorted(os.walk(features)):
        for name in sorted(names):
            if FOLLOWING_FILE.search(name):
                path = os.path.join(folder, name)
                files += 1
                faults += check_file(path, os.path.relpath(path, src))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in {files} screen files (see scripts/check_screen_feeds.py).")
        return 1
    if files == 0:
        print(f"No screen files under {features}.")
        return 1
    print(f"Each of {files} screen files follows its feeds the one way.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
