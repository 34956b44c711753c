#!/usr/bin/env bash
# Prints the include graph between the source folders and fails on a layer
# breach: an include from one folder into another that the table below does
# not allow (upward, or sideways between two logic folders or two ui/
# subsystem folders), an include of a folder the table does not know, or a
# circle. Walks the tree itself: it needs no git.
#
#   scripts/layers.sh [ROOT]   (ROOT: the source tree, the checkout by default)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]

# Each folder and the folders it may include. Logic at the bottom: shell,
# then engine, then its siblings over it (engine/io holds the real devices,
# which only app/ opens). The windows over the logic: ui/common shared by
# every subsystem's ui/ folder, ui/window over those. app/ on top.
LOGIC_OVER_ENGINE = ["exercises", "worddb", "correction", "sending"]
UI_SUBSYSTEMS = ["ui/engine", "ui/exercises", "ui/worddb", "ui/correction", "ui/sending"]
logic = ["shell", "engine"] + LOGIC_OVER_ENGINE
allowed = {
    "shell": [],
    "engine": ["shell"],
    "engine/io": ["engine", "shell"],
    **{f: ["engine", "shell"] for f in LOGIC_OVER_ENGINE},
    "ui/common": logic,
    **{f: logic + ["ui/common"] for f in UI_SUBSYSTEMS},
    "ui/window": logic + ["ui/common"] + UI_SUBSYSTEMS,
}
allowed["app"] = sorted(set(allowed) - {"app"}) + ["engine/io"]
allowed["app"] = sorted(set(allowed["app"]))

# The floor of each folder, to tell an upward include from a sideways one.
floor = {"shell": 0, "engine": 1, "engine/io": 2, **{f: 2 for f in LOGIC_OVER_ENGINE},
         "ui/common": 3, **{f: 4 for f in UI_SUBSYSTEMS}, "ui/window": 5, "app": 6}

# Every folder holding sources must be in the table (the tests, benchmarks
# and build trees are not program folders).
SKIP = {"tests", "bench", "data", "scripts"}
bad = []
for dirpath, dirnames, filenames in os.walk(root):
    rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
    dirnames[:] = [d for d in dirnames if not d.startswith((".", "build"))
                   and not (rel == "." and d in SKIP)]
    if rel != "." and rel not in allowed and any(n.endswith((".h", ".cpp")) for n in filenames):
        bad.append(f"{rel} holds sources but is not a known folder")

edges = {}
for folder in allowed:
    path = os.path.join(root, folder)
    if not os.path.isdir(path):
        continue
    for name in sorted(os.listdir(path)):
        if not name.endswith((".h", ".cpp")):
            continue
        with open(os.path.join(path, name), encoding="utf-8") as f:
            text = f.read()
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
            if "/" not in inc:
                continue
            target = inc.rsplit("/", 1)[0]
            if target != folder:
                edges.setdefault(folder, {}).setdefault(target, f"{folder}/{name}")

for a, targets in sorted(edges.items()):
    print(f"{a} -> {' '.join(sorted(targets))}")
    for b, where in sorted(targets.items()):
        if b in allowed[a]:
            continue
        if b not in floor:
            kind = "an unknown folder"
        elif floor[b] > floor[a]:
            kind = "upward"
        elif floor[b] == floor[a]:
            kind = "sideways"
        else:
            kind = "not allowed"
        bad.append(f"{where} includes {b} ({kind})")

def reach(start):
    seen, todo = set(), [start]
    while todo:
        for n in edges.get(todo.pop(), ()):
            if n not in seen:
                seen.add(n)
                todo.append(n)
    return seen

for a in sorted(edges):
    if a in reach(a):
        bad.append(f"circle through {a}")
if bad:
    print("\n".join("BREACH: " + b for b in bad))
    sys.exit(1)
print("no breach, no circle")
PY
