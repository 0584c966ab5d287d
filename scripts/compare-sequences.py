#!/usr/bin/env python3
"""Runs seeded incremental sequences (hulls of random point sets given as many
one-point members, unions, intersections, differences, constraints and
generators added one at a time, constraints cut with every pass) through two
builds of the library and reports every case whose output differs. Every
intermediate polyhedron is printed, so a change in the order of a single row
at any step shows. The driver, scripts/sequence_driver.cpp, is compiled
against the libhedrona.a of each build directory.

    scripts/compare-sequences.py OLD_BUILD_DIR NEW_BUILD_DIR [--cases N] [--seed S] [--only KIND]
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def source_dir(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    sys.exit(f"{build}: not a CMake build directory")


def compile_driver(build, out):
    lib = os.path.join(build, "libhedrona.a")
    include = os.path.join(source_dir(build), "include")
    subprocess.run(["g++", "-std=c++20", "-O1", "-I", include, os.path.join(HERE, "sequence_driver.cpp"), lib,
                    "-o", out], check=True)


def matrix(rows):
    cols = len(rows[0]) if rows else 0
    return f"{len(rows)} {cols}\n" + "".join(" ".join(map(str, r)) + "\n" for r in rows)


def point_member(p, den=1):
    d = len(p)
    rows = []
    for i in range(d):
        row = [0] * (d + 2)
        row[i + 1] = den
        row[d + 1] = -p[i]
        rows.append(row)
    return rows


def random_constraint(rng, d, lo=-4, hi=4, eq=0.1):
    row = [0 if rng.random() < eq else 1] + [rng.randint(lo, hi) for _ in range(d + 1)]
    return row


def random_polytope_rows(rng, d):
    # A box, cut by a few random constraints: bounded and usually not empty.
    rows = []
    for i in range(d):
        lo, hi = rng.randint(-5, 0), rng.randint(0, 5)
        a = [0] * (d + 2)
        a[0], a[i + 1], a[d + 1] = 1, 1, -lo
        b = [0] * (d + 2)
        b[0], b[i + 1], b[d + 1] = 1, -1, hi
        rows += [a, b]
    rows += [random_constraint(rng, d, eq=0.05) for _ in range(rng.randint(0, 3))]
    return rows


def random_member(rng, d):
    r = rng.random()
    if r < 0.5:
        return random_polytope_rows(rng, d)
    if r < 0.8:
        return [random_constraint(rng, d) for _ in range(rng.randint(1, 2 * d + 2))]
    return point_member([rng.randint(-5, 5) for _ in range(d)], rng.choice([1, 1, 2, 3]))


def domain(members):
    return f"D {len(members)}\n" + "".join(matrix(m) for m in members)


def points(rng, d, n):
    kind = rng.random()
    if kind < 0.3:  # on a lower-dimensional flat now and then
        base = [rng.randint(-3, 3) for _ in range(d)]
        dirs = [[rng.randint(-2, 2) for _ in range(d)] for _ in range(rng.randint(1, max(1, d - 1)))]
        out = []
        for _ in range(n):
            c = [rng.randint(-3, 3) for _ in dirs]
            out.append([base[i] + sum(c[j] * dirs[j][i] for j in range(len(dirs))) for i in range(d)])
        return out
    if kind < 0.5:  # vertices of a cube, shuffled or not, with repeats
        out = [[rng.choice([0, 2]) for _ in range(d)] for _ in range(n)]
        return out
    span = rng.choice([1, 3, 8])
    return [[rng.randint(-span, span) for _ in range(d)] for _ in range(n)]


def generator_row(rng, d):
    kind = rng.random()
    coords = [rng.randint(-4, 4) for _ in range(d)]
    if kind < 0.75:
        return [1] + coords + [rng.choice([1, 1, 1, 2, 3])]
    if kind < 0.92:
        return [1] + coords + [0]
    return [0] + coords + [0]


OPERATIONS = ["hull", "hull", "hull", "union", "inter", "diff", "addc", "addc", "addr", "addr", "sub"]


def case(rng, only=None):
    d = rng.randint(1, 5)
    op = rng.choice(OPERATIONS) if only is None else only
    if op == "hull":
        n = rng.randint(1, 40 if d <= 3 else 25)
        members = [point_member(p, rng.choice([1, 1, 1, 2])) for p in points(rng, d, n)]
        # Some members with volume, some empty.
        for _ in range(rng.choice([0, 0, 1, 2])):
            members.insert(rng.randint(0, len(members)), random_member(rng, d))
        if rng.random() < 0.05:
            members.insert(rng.randint(0, len(members)), [[1] + [0] * d + [-1]])
        return "hull\n" + domain(members)
    if op == "union":
        r = rng.random()
        if r < 0.4:
            ps = points(rng, d, rng.randint(2, 30))
            h = len(ps) // 2
            a = [point_member(p) for p in ps[:h]]
            b = [point_member(p) for p in ps[h:]]
        elif r < 0.6:  # many members of every kind, more than one leaf of boxes
            def mixed():
                return [point_member(p) if rng.random() < 0.5 else random_member(rng, d)
                        for p in points(rng, d, rng.randint(1, 24))]
            a, b = mixed(), mixed()
        else:
            a = [random_member(rng, d) for _ in range(rng.randint(1, 4))]
            b = [random_member(rng, d) for _ in range(rng.randint(1, 4))]
        return "union\n" + domain(a) + domain(b)
    if op in ("inter", "diff"):
        a = [random_member(rng, d) for _ in range(rng.randint(1, 4))]
        b = [random_member(rng, d) for _ in range(rng.randint(1, 4))]
        return f"{op}\n" + domain(a) + domain(b)
    start = random_member(rng, d) if rng.random() < 0.8 else []
    if op == "addr":
        start = random_member(rng, d) if rng.random() < 0.6 else point_member([rng.randint(-3, 3) for _ in range(d)])
        rows = [generator_row(rng, d) for _ in range(rng.randint(1, 40))]
    elif op == "addc":
        rows = [random_constraint(rng, d, eq=0.08) for _ in range(rng.randint(1, 40))]
    else:
        rows = [random_constraint(rng, d, eq=0.3) for _ in range(rng.randint(1, 6))]
    if not start:
        start = [[1] + [0] * d + [1]]  # the universe, written as 1 >= 0
    return f"{op}\n" + domain([start]) + matrix(rows)


def run(program, text):
    p = subprocess.run([program], input=text.encode(), capture_output=True, timeout=120)
    return p.returncode, without_positions(p.stdout), without_positions(p.stderr)


def without_positions(text):
    """Exception traces name source files (absolute or relative) and lines,
    which any edit moves; they may be written on either stream."""
    text = re.sub(rb"\([^()\s]*:\d+\)", b"(FILE:LINE)", text)
    return re.sub(rb"throw\[[^ ]*:\d+ ", b"throw[FILE:LINE ", text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--cases", type=int, default=3000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--only", choices=sorted(set(OPERATIONS)), help="every sequence of this kind")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        old, new = os.path.join(work, "old"), os.path.join(work, "new")
        compile_driver(args.old, old)
        compile_driver(args.new, new)
        rng = random.Random(args.seed)
        differences = failures = 0
        for i in range(args.cases):
            text = case(rng, args.only)
            a, b = run(old, text), run(new, text)
            if a[0] != 0:
                failures += 1
            if a != b:
                differences += 1
                if differences <= 5:
                    print(f"case {i} differs:\n{text}", file=sys.stderr)
        print(f"{args.cases} sequences, {differences} differences ({failures} ended by an uncaught exception in the old build)")
        return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
