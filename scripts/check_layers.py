#!/usr/bin/env python3
"""Lists the includes between the folders of src/ and fails on any include
that runs uphill against the layers, bottom to top:

    utils < core < services < common_widgets = teeth_selector < features < app

A file includes from its own layer and the layers below it. common_widgets
and teeth_selector are one layer, so they may include each other.

Usage: check_layers.py [SRC_DIR]   (default: the src/ beside this script)
"""
import os
import re
import sys
from collections import defaultdict

LAYERS = {
    "utils": 0,
    "core": 1,
    "services": 2,
    "common_widgets": 3,
    "teeth_selector": 3,
    "features": 4,
    "app": 5,
}

# Uphill includes that are known and waiting for their fix, as
# (including file relative to src/, included path). Keep it empty; every
# entry says why it is still here.
ALLOWED = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def top_folder(path):
    return path.split("/", 1)[0]


def scan(src):
    counts = defaultdict(int)
    uphill = []
    used_allowances = set()
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            own = top_folder(rel)
            if own not in LAYERS:
                continue
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    # A bare name is a file beside the including one.
                    if "/" not in included:
                        continue
                    target = top_folder(included)
                    if target not in LAYERS:
                        continue
                    counts[(own, target)] += 1
                    if LAYERS[target] <= LAYERS[own]:
                        continue
                    if (rel, included) in ALLOWED:
                        used_allowances.add((rel, included))
                        continue
                    uphill.append(f"src/{rel}:{number}: {own} includes {included}")
    return counts, uphill, ALLOWED - used_allowances


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    if not os.path.isdir(src):
        print(f"no such folder: {src}")
        return 2
    counts, uphill, unused = scan(src)
    print("includes by folder (from -> to: count)")
    for (own, target), count in sorted(counts.items(), key=lambda kv: (LAYERS[kv[0][0]], kv[0])):
        mark = "  UPHILL" if LAYERS[target] > LAYERS[own] else ""
        print(f"  {own:15} -> {target:15} {count:4}{mark}")
    for path, included in sorted(unused):
        print(f"note: allowed include no longer found: {path} -> {included}")
    for line in uphill:
        print(line)
    print(f"{len(uphill)} uphill includes")
    return 1 if uphill else 0


if __name__ == "__main__":
    sys.exit(main())
