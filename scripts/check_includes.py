#!/usr/bin/env python3
"""Checks the include graph of the project's own sources against the layer table.

The folder tree is the layer order. Each unit below is a folder (each back end a unit of its
own) and lists the units its files may reach, through any chain of the project's includes,
besides its own; every unit listed stands below it. Folders that are not units (tests/,
bench/, fuzz/) may include anything. No headers may include each other in a cycle.

usage: scripts/check_includes.py [SOURCE_DIR]   (default: the folder above this script)
Exit status 0 when every rule holds, 1 with one line per broken rule otherwise.
"""
import os
import re
import sys

# A unit includes only the units listed below it. Keep README.md's table the same.
LAYERS = {
    "text": [],
    "screen": ["text"],
    "bases": ["text"],
    "board": ["screen", "text"],
    "game": ["board", "bases", "screen", "text"],
    "editor": ["board", "bases", "screen", "text"],
    "qzb": ["board", "bases", "text"],
    "backends/sdl": ["screen", "text"],
    "backends/term": ["screen", "text"],
    "backends/replay": ["screen", "text"],
    "backends/web": ["screen", "text"],
    "frontend": ["backends/sdl", "backends/term", "backends/replay", "backends/web",
                 "game", "editor", "qzb", "board", "bases", "screen", "text"],
}
SOURCE_FOLDERS = ["text", "screen", "bases", "board", "game", "editor", "qzb", "backends", "frontend",
                  "tests", "bench", "fuzz"]
# Folders besides a file's own and the root that the build puts on the include path.
EXTRA_INCLUDE_DIRS = ["tests/support"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def unit_of(path):
    """The unit a project file belongs to, or None for the folders the table leaves free."""
    parts = path.split("/")
    if len(parts) > 2 and "/".join(parts[:2]) in LAYERS:
        return "/".join(parts[:2])
    return parts[0] if parts[0] in LAYERS and len(parts) > 1 else None


def sources(root):
    out = []
    for folder in SOURCE_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("build") and d != "node_modules")
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    out.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    return out


def resolve(root, including, name):
    """The project file that `#include "name"` in `including` names, or None (generated or
    outside the project)."""
    for folder in [os.path.dirname(including), ""] + EXTRA_INCLUDE_DIRS:
        candidate = os.path.normpath(os.path.join(folder, name)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def include_graph(root, files):
    graph = {}
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8") as text:
            names = INCLUDE.findall(text.read())
        graph[f] = [t for t in (resolve(root, f, n) for n in names) if t]
    return graph


def header_cycle(graph):
    """One cycle among the headers, as a list of files that ends where it starts, or None."""
    state = {}  # 1 on the current path, 2 done
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for target in graph.get(node, []):
            if not target.endswith(".h"):
                continue
            if state.get(target) == 1:
                # Told from its first file in name order, so it reads the same from wherever it was met.
                ring = path[path.index(target):]
                first = ring.index(min(ring))
                ring = ring[first:] + ring[:first]
                return ring + [ring[0]]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node.endswith(".h") and node not in state:
            found = visit(node)
            if found:
                return found
    return None


def chain_to(graph, start, forbidden):
    """The include chain from `start` to the first file that `forbidden` accepts, or None."""
    seen = {start}
    queue = [[start]]
    while queue:
        chain = queue.pop(0)
        for target in graph.get(chain[-1], []):
            if target in seen:
                continue
            if forbidden(target):
                return chain + [target]
            seen.add(target)
            queue.append(chain + [target])
    return None


def table_problems(layers):
    """The table is an order: no unit stands below itself through the units it lists."""
    out = []
    for unit in layers:
        seen, todo = set(), list(layers[unit])
        while todo:
            lower = todo.pop()
            if lower == unit:
                out.append(f"the layer table puts {unit}/ below itself")
                break
            if lower not in seen:
                seen.add(lower)
                todo += layers.get(lower, [])
    return out


def problems(root, layers=None):
    if layers is not None:
        LAYERS.clear()
        LAYERS.update(layers)
    files = sources(root)
    graph = include_graph(root, files)
    out = []
    out += table_problems(LAYERS)
    cycle = header_cycle(graph)
    if cycle:
        out.append("headers include each other in a cycle: " + " -> ".join(cycle))
    for f in files:
        unit = unit_of(f)
        if unit is None:
            continue
        allowed = {unit, *LAYERS[unit]}

        def forbidden(target):
            reached = unit_of(target)
            return reached is not None and reached not in allowed

        chain = chain_to(graph, f, forbidden)
        if chain:
            out.append(f"{unit}/ reaches {unit_of(chain[-1])}/, which is not below it: " + " -> ".join(chain))
    return out


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not os.path.isdir(os.path.join(root, "screen")):
        print(f"check_includes: {root} is not the source folder", file=sys.stderr)
        return 2
    found = problems(root)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
