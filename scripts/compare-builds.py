#!/usr/bin/env python3
"""Runs the same seeded domain_test inputs through two builds of the program
and reports every case whose standard output, standard error or exit status
differs. A refactoring or an optimisation must print byte-identical results.

    scripts/compare-builds.py OLD/domain_test NEW/domain_test [--cases N] [--seed S]
"""
import argparse
import random
import subprocess
import sys


def matrix(rng, rows, cols, lo=-4, hi=4, kind=None):
    lines = [f"{rows} {cols}"]
    for _ in range(rows):
        row = [rng.randint(lo, hi) for _ in range(cols)]
        if kind is not None and cols > 0:
            row[0] = kind(rng)
        lines.append(" ".join(map(str, row)))
    return "\n".join(lines) + "\n"


def constraints(rng, dim):
    rows = rng.randint(1, 2 * dim + 3)
    return matrix(rng, rows, dim + 2, kind=lambda r: 1 if r.random() < 0.85 else 0)


def domain(rng, dim):
    members = rng.randint(1, 3)
    return f"D {members}\n" + "".join(constraints(rng, dim) for _ in range(members))


def case(rng):
    dim = rng.randint(1, 4)
    f = rng.randint(1, 10)
    if f in (5, 6):
        a = "M 1\n" + matrix(rng, rng.randint(1, 4), rng.randint(1, 4), -9, 9)
        b = "D 0\n"
    elif f == 7:
        a = domain(rng, dim)
        out = rng.randint(1, 4)
        b = "M 1\n" + matrix(rng, out + 1, dim + 1, -3, 3)
    elif f == 10:
        cols = rng.randint(2, 5)
        a = "M 1\n" + matrix(rng, rng.randint(1, 3), cols, -5, 5)
        b = "M 1\n" + matrix(rng, rng.randint(1, 3), cols, -5, 5)
    else:
        a = domain(rng, dim)
        b = domain(rng, dim)
    return a + b + f"F {f}\n"


def run(program, text):
    p = subprocess.run([program], input=text.encode(), capture_output=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--cases", type=int, default=3000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    differences = 0
    for i in range(args.cases):
        text = case(rng)
        if run(args.old, text) != run(args.new, text):
            differences += 1
            if differences <= 5:
                print(f"case {i} differs:\n{text}", file=sys.stderr)
    print(f"{args.cases} cases, {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
