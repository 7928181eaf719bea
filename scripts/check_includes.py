#!/usr/bin/env python3
"""Checks the direction of the includes between the program's folders.

Libraries, lowest first: platform, core, data, toolkit, addresses, then the
later subsystems in the order they land. A file never includes a file of a
later library. Inside a library, the folders of its groups include each other
in one direction only: no circle between folders. The library's own root
(its registration and the list of its globals' resets) is left out, as it
stands above and below all of its folders.

Usage: check_includes.py [SOURCE_DIR]; exits 1 and names the includes at
fault when a rule is broken.
"""
import collections
import os
import re
import sys

LIBRARIES = ["platform", "core", "data", "toolkit", "addresses", "organizer", "mail", "archive",
             "projects", "sales", "marketing", "sync"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root, library):
    for folder, _, files in os.walk(os.path.join(root, library)):
        for name in files:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root), open(path, encoding="utf-8", errors="replace").read()


def folder_of(path, library):
    return os.path.dirname(path)[len(library) + 1:]


def circles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in list(graph):
        if v not in index:
            visit(v)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = []
    for rank, library in enumerate(LIBRARIES):
        if not os.path.isdir(os.path.join(root, library)):
            continue
        later = LIBRARIES[rank + 1:]
        edges = collections.defaultdict(list)
        for path, text in sources(root, library):
            src = folder_of(path, library)
            for target in INCLUDE.findall(text):
                top = target.split("/")[0]
                if top in later:
                    faults.append(f"{path} includes {target} of a later library")
                if top == library:
                    dst = folder_of(target, library)
                    if src and dst and src != dst:
                        edges[(src, dst)].append(f"{path} -> {target}")
        for group in circles(edges):
            faults.append(f"{library}: the folders {', '.join(group)} include each other in a circle:")
            for (a, b), lines in sorted(edges.items()):
                if a in group and b in group:
                    faults.extend("    " + line for line in sorted(lines))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
