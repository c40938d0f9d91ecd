#!/usr/bin/env python3
"""Checks that no files include each other.

Two headers that include each other, or any longer circle of files, compile
only by the grace of their include guards and in one order: whichever is
read first sees the other half-declared. The includes are those the build's
compiles followed, whatever their form, over every file of the tree the
build read (tests included).

Usage: check_include_circles.py SOURCE_ROOT BUILD_DIR
"""
import pathlib
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layering  # noqa: E402

root, build_dir = layering.arguments(sys.argv, "SOURCE_ROOT BUILD_DIR")
build = layering.Build(root, build_dir)
edges = build.edges()

# The strongly connected parts of the include graph (iterative Tarjan: the
# graph has thousands of files).
index, low, on_stack, stack, circles = {}, {}, set(), [], []
for start in sorted(edges):
    if start in index:
        continue
    work = [(start, iter(sorted(edges.get(start, {}))))]
    index[start] = low[start] = len(index)
    stack.append(start)
    on_stack.add(start)
    while work:
        node, children = work[-1]
        child = next(children, None)
        if child is not None:
            if child not in index:
                index[child] = low[child] = len(index)
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(edges.get(child, {})))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[node])
        if low[node] == index[node]:
            part = []
            while not part or part[-1] != node:
                part.append(stack.pop())
                on_stack.discard(part[-1])
            if len(part) > 1 or node in edges.get(node, {}):
                circles.append(set(part))


def circle(part):
    """One circle through the part, from its first file: the shortest way
    back, each step with where the include is."""
    first = min(part)
    ways = {first: None}
    todo = [first]
    while todo:
        node = todo.pop(0)
        for child in sorted(edges.get(node, {})):
            if child == first:
                steps = [(node, child)]
                while ways[node] is not None:
                    steps.insert(0, (ways[node], node))
                    node = ways[node]
                return " -> ".join(f"{a}:{edges[a][b].line} includes {edges[a][b].written}" for a, b in steps)
            if child in part and child not in ways:
                ways[child] = node
                todo.append(child)
    return ", ".join(sorted(part))


faults = [f"files include each other in a circle: {circle(part)}" for part in sorted(circles, key=min)]
layering.report(faults, f"no include circles among {len(edges)} files")
