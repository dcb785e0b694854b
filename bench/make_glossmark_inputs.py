#!/usr/bin/env python3
"""Writes the highlighter benchmark inputs into a directory (default: ./bench-inputs).

stdlib_1mb.py and stdlib_10mb.py: the installed interpreter's own standard library
sources, concatenated in a fixed order until about 1 MB and 10 MB.
flat_100k.py: 100,000 flat top-level statements.
"""

import os
import sys
import sysconfig

SIZES = {"stdlib_1mb.py": 1_000_000, "stdlib_10mb.py": 10_000_000}
SKIP_DIRS = {"test", "tests", "idle_test", "site-packages", "dist-packages", "__pycache__"}


def stdlib_sources():
    root = sysconfig.get_paths()["stdlib"]
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS)
        for name in sorted(filenames):
            if name.endswith(".py"):
                yield os.path.join(dirpath, name)


def concatenated(limit):
    parts, size = [], 0
    for path in stdlib_sources():
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except (UnicodeDecodeError, OSError):
            continue
        if not text.endswith("\n"):
            text += "\n"
        parts.append(text)
        size += len(text.encode("utf-8"))
        if size >= limit:
            break
    if size < limit:
        sys.exit(f"the standard library holds less than {limit} bytes of sources")
    return "".join(parts)


def flat(count):
    return "".join(f"value_{i} = compute({i}) + other_{i % 97} * 3\n" for i in range(count))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bench-inputs"
    os.makedirs(out, exist_ok=True)
    files = {name: concatenated(limit) for name, limit in SIZES.items()}
    files["flat_100k.py"] = flat(100_000)
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"{name}: {len(text.encode('utf-8'))} bytes, {text.count(chr(10))} lines")


if __name__ == "__main__":
    main()
