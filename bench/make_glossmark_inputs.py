#!/usr/bin/env python3
"""Writes the highlighter benchmark inputs into a directory (default: ./bench-inputs).

stdlib_1mb.py and stdlib_10mb.py: Python's own standard library sources (the running
interpreter's, else the first of /usr/lib/python3.* and the pyenv 3.11.7 one that
holds any), sorted by path and concatenated whole until about 1 MB and 10 MB. Where
no library is found, or it holds too little, generated modules of the same shape
make up the rest, so that the inputs exist on every machine.
flat_100k.py: 100,000 flat top-level statements.
"""

import glob
import os
import random
import sys
import sysconfig

SIZES = {"stdlib_1mb.py": 1_000_000, "stdlib_10mb.py": 10_000_000}
SKIP_DIRS = {"test", "tests", "idle_test", "site-packages", "dist-packages", "__pycache__"}
OTHER_ROOTS = sorted(glob.glob("/usr/lib/python3.*")) + ["/root/.pyenv/versions/3.11.7/lib/python3.11"]


def sources_under(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS)
        for name in sorted(filenames):
            if name.endswith(".py"):
                yield os.path.join(dirpath, name)


def stdlib_root():
    for root in [sysconfig.get_paths()["stdlib"]] + OTHER_ROOTS:
        if os.path.isdir(root) and next(sources_under(root), None):
            return root
    return None


def stdlib_texts(root):
    for path in sources_under(root) if root else ():
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except (UnicodeDecodeError, OSError):
            continue
        yield text if text.endswith("\n") else text + "\n"


def generated_module(rng, index):
    """A module shaped like library code: imports, constants, classes with
    docstrings, methods, comprehensions, strings and comments."""
    name = f"Widget{index}"
    lines = [
        f'"""Generated module {index}: helpers for the {name} family.',
        "",
        "Nothing here runs; it only looks like ordinary library code.",
        '"""',
        "",
        "import os",
        "import re",
        "from collections import defaultdict",
        "",
        f"LIMIT_{index} = {rng.randrange(1, 10_000)}",
        f"PATTERN_{index} = re.compile(r'^(?P<key>\\w+)\\s*=\\s*(?P<value>.*)$')",
        "",
        "",
        f"class {name}(object):",
        f'    """Holds the state of one {name.lower()} and answers questions about it."""',
        "",
        "    def __init__(self, path, *, limit=None):",
        "        self.path = os.fspath(path)",
        f"        self.limit = LIMIT_{index} if limit is None else limit",
        "        self._cache = defaultdict(list)",
        "",
    ]
    for m in range(4 + rng.randrange(8)):
        lines += [
            f"    def method_{m}(self, value, default={rng.randrange(100)}):",
            f'        """Returns value adjusted by step {m}; see the module docstring."""',
            "        # Values past the limit are clipped rather than refused.",
            "        if value is None or value > self.limit:",
            "            return default",
            f"        items = [item * {m + 1} for item in self._cache[value] if item]",
            f"        text = f'{{self.path}}:{{value}} ({m})' + \"?\" * len(items)",
            "        try:",
            "            return sum(items) + len(text)",
            "        except (TypeError, ValueError) as error:",
            f"            raise RuntimeError('method_{m} failed') from error",
            "",
        ]
    return "\n".join(lines) + "\n\n"


def concatenated(texts, limit):
    parts, size = [], 0
    for text in texts:
        parts.append(text)
        size += len(text.encode("utf-8"))
        if size >= limit:
            break
    return "".join(parts), size


def padded_to(limit, root):
    text, size = concatenated(stdlib_texts(root), limit)
    if size < limit:
        rng = random.Random(limit)
        more, _ = concatenated((generated_module(rng, i) for i in range(10**9)), limit - size)
        text += more
    return text


def flat(count):
    return "".join(f"value_{i} = compute({i}) + other_{i % 97} * 3\n" for i in range(count))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bench-inputs"
    os.makedirs(out, exist_ok=True)
    root = stdlib_root()
    print(f"standard library: {root or 'none found, generated modules instead'}")
    files = {name: padded_to(limit, root) for name, limit in SIZES.items()}
    files["flat_100k.py"] = flat(100_000)
    for name, text in files.items():
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"{name}: {len(text.encode('utf-8'))} bytes, {text.count(chr(10))} lines")


if __name__ == "__main__":
    main()
