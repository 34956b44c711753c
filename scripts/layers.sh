#!/usr/bin/env bash
# Prints the include graph between the source folders and fails on a layer
# breach: a logic folder that includes a ui/ folder, a ui/ folder that
# includes another subsystem's ui/ (shell/ui is shared), or a circle.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - <<'PY'
import re, subprocess, sys
files = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard",
                        "shell", "engine", "exercises", "worddb", "correction", "app"],
                       capture_output=True, text=True, check=True).stdout.split()
folder = lambda path: path.rsplit("/", 1)[0]
edges = {}
for f in files:
    if not f.endswith((".h", ".cpp")):
        continue
    for inc in re.findall(r'^#include "([^"]+)"', open(f, encoding="utf-8").read(), re.M):
        a, b = folder(f), folder(inc)
        if a != b:
            edges.setdefault(a, set()).add(b)
bad = []
for a, targets in sorted(edges.items()):
    print(f"{a} -> {' '.join(sorted(targets))}")
    for b in targets:
        if b.endswith("/ui") or b == "app":
            logic = not a.endswith("/ui") and a != "app"
            if logic or (a != "app" and b not in ("shell/ui",) and b.split("/")[0] != a.split("/")[0]) or b == "app":
                bad.append(f"{a} includes {b}")
def reach(start):
    seen, todo = set(), [start]
    while todo:
        for n in edges.get(todo.pop(), ()):
            if n not in seen:
                seen.add(n); todo.append(n)
    return seen
for a in sorted(edges):
    if a in reach(a):
        bad.append(f"circle through {a}")
if bad:
    print("\n".join("BREACH: " + b for b in bad)); sys.exit(1)
print("no breach, no circle")
PY
