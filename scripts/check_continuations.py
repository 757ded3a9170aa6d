#!/usr/bin/env python3
"""Fails on a continuation that may call back an object already destroyed,
and on a nested event loop.

1. A continuation of a Pending (`.then(`, `.catchError(`, `.subscribe(`,
   `.finally(`) whose first argument is a lambda that captures `this`
   (`this`, `*this`, `self = this`, or a default capture `=` or `&`, which
   may take `this` implicitly) must name its context instead:
   `.then(this, [this] ...)` or the narrower object it touches. The context
   form drops the continuation once that object is gone. A lambda with only
   explicit captures of other things needs no context; where the result
   must flow even after its object is gone (a write), capture the values
   it needs instead of `this`.
2. No `QEventLoop` in application code: waiting goes through a Pending, and
   dialogs open with `open()`.

Comments and string literals are ignored.

Usage: check_continuations.py [SRC_DIR]   (default: the src/ beside this script)
"""
import os
import re
import sys

CONTINUATION = re.compile(r"\.\s*(then|catchError|subscribe|finally)\s*\(\s*\[")
EVENT_LOOP = re.compile(r"\bQEventLoop\b")
TIED_CAPTURES = {"this", "*this", "=", "&"}


def blank_comments_and_strings(text):
    """The text with comments and string/char literals blanked out; newlines
    are kept so that line numbers still hold."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == '"' and re.search(r'\bR$', text[max(0, i - 1):i]):
            # Raw string R"delim( ... )delim"
            open_paren = text.find("(", i)
            delim = text[i + 1:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('"' + re.sub(r"[^\n]", " ", text[i + 1:end - 1]) + '"')
            i = end
        elif c == "'" and i > 0 and text[i - 1].isdigit() and text[i + 1:i + 2].isdigit():
            # A digit separator, as in 86'400'000.
            out.append(c)
            i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def captures(text, start):
    """The captures of the lambda introducer whose '[' is at `start`."""
    end = text.find("]", start)
    return [c.strip() for c in text[start + 1:end].split(",") if c.strip()]


def check_file(path, shown):
    with open(path, encoding="utf-8") as f:
        text = blank_comments_and_strings(f.read())
    faults = []
    for m in CONTINUATION.finditer(text):
        caught = [c for c in captures(text, m.end() - 1)
                  if c in TIED_CAPTURES or re.fullmatch(r"[\w&]+\s*=\s*\*?this", c)]
        if caught:
            line = text.count("\n", 0, m.start()) + 1
            faults.append(f"{shown}:{line}: .{m.group(1)}( with a lambda capturing "
                          f"[{', '.join(caught)}] but no context object")
    for m in EVENT_LOOP.finditer(text):
        line = text.count("\n", 0, m.start()) + 1
        faults.append(f"{shown}:{line}: QEventLoop: a nested event loop; wait on a Pending instead")
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    faults = []
    files = 0
    for folder, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                files += 1
                faults += check_file(path, os.path.relpath(path, src))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in {files} files (see scripts/check_continuations.py).")
        return 1
    print(f"Every continuation in {files} files that captures this names its context; no nested event loop.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
