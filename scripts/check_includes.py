#!/usr/bin/env python3
"""Checks the include graph of the project's own sources.

- No cycle among the project's headers.
- The display layer (the files directly in screen/) reaches no back end (screen/sdl,
  screen/term, screen/replay, screen/web) and nothing of frontend/, through any chain of
  the project's headers.
- game/ and editor/ reach no back end either.

usage: scripts/check_includes.py [SOURCE_DIR]   (default: the folder above this script)
Exit status 0 when every rule holds, 1 with one line per broken rule otherwise.
"""
import os
import re
import sys

SOURCE_FOLDERS = ["screen", "bases", "game", "editor", "frontend", "tools", "tests", "bench", "fuzz"]
BACK_ENDS = ["screen/sdl/", "screen/term/", "screen/replay/", "screen/web/"]
# Folders besides a file's own and the root that the build puts on the include path.
EXTRA_INCLUDE_DIRS = ["tests/support"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def sources(root):
    out = []
    for folder in SOURCE_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("build"))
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


def in_display_layer(f):
    return f.startswith("screen/") and f.count("/") == 1


def is_back_end(f):
    return any(f.startswith(b) for b in BACK_ENDS)


def problems(root):
    files = sources(root)
    graph = include_graph(root, files)
    out = []
    cycle = header_cycle(graph)
    if cycle:
        out.append("headers include each other in a cycle: " + " -> ".join(cycle))
    rules = [
        ("the display layer", in_display_layer, lambda t: is_back_end(t) or t.startswith("frontend/"),
         "a back end or the front end"),
        ("the game", lambda f: f.startswith("game/"), is_back_end, "a back end"),
        ("the editor", lambda f: f.startswith("editor/"), is_back_end, "a back end"),
    ]
    for layer, member, forbidden, what in rules:
        for f in files:
            if not member(f):
                continue
            chain = chain_to(graph, f, forbidden)
            if chain:
                out.append(f"{layer} reaches {what}: " + " -> ".join(chain))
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
