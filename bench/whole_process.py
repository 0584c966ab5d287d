#!/usr/bin/env python3
"""Whole-process timing behind compare.sh --whole-process: for every
hull-of-members instance (or those matching REGEX), writes its domain_test
input once, then runs domain_test and ppl_hull on it alternately, RUNS times
each, and prints one Markdown table of the median CPU time (user + system of
the process: reading, computing, printing) and the largest peak resident set.

    whole_process.py DOMAIN_TEST PPL_HULL HULL_INPUT [--runs N] [--pattern REGEX]
"""
import argparse
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile


def run(program, input_path, output_path):
    with open(input_path, "rb") as fin, open(output_path, "wb") as fout:
        p = subprocess.Popen([program], stdin=fin, stdout=fout, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"{program} failed on {input_path} (status {status})")
    return (usage.ru_utime + usage.ru_stime) * 1000, usage.ru_maxrss


def printed_rows(path):
    # Every printed system starts with its "rows columns" line.
    total = 0
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and not line.startswith(" "):
                total += int(parts[0])
    return total


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("domain_test")
    ap.add_argument("ppl_hull")
    ap.add_argument("hull_input")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pattern", default=".")
    args = ap.parse_args()
    names = subprocess.run([args.hull_input, "--list"], capture_output=True, text=True, check=True).stdout.split()
    names = [n for n in names if re.search(args.pattern, "hull_members/" + n)]
    work = tempfile.mkdtemp()
    rows = []
    for name in names:
        print(f"running hull_members/{name}", file=sys.stderr)
        path = os.path.join(work, "input")
        with open(path, "w") as f:
            subprocess.run([args.hull_input, name], stdout=f, check=True)
        times = {"hed": [], "ppl": []}
        rss = {"hed": 0, "ppl": 0}
        for _ in range(args.runs):
            for key, program in (("hed", args.domain_test), ("ppl", args.ppl_hull)):
                ms, kb = run(program, path, os.path.join(work, key))
                times[key].append(ms)
                rss[key] = max(rss[key], kb)
        points = sum(int(line.split()[1]) for line in open(path) if line.startswith("D "))
        h, p = statistics.median(times["hed"]), statistics.median(times["ppl"])
        rows.append((name, points, printed_rows(os.path.join(work, "hed")), printed_rows(os.path.join(work, "ppl")),
                     h, p, rss["hed"], rss["ppl"]))
    print("| input (points as members) | points | Hedrona rows | PPL rows | Hedrona ms | PPL ms | Hedrona/PPL"
          " | Hedrona MiB | PPL MiB |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    logs = []
    for name, n, hr, pr, h, p, hk, pk in rows:
        logs.append(math.log(h / p))
        print(f"| {name} | {n} | {hr} | {pr} | {h:.1f} | {p:.1f} | {h / p:.3g} | {hk / 1024:.1f} | {pk / 1024:.1f} |")
    if logs:
        print()
        print(f"Geometric mean of Hedrona/PPL: {math.exp(sum(logs) / len(logs)):.3g}"
              f" ({len(logs)} instances); slower than PPL: "
              + (" ".join(r[0] for r in rows if r[4] > r[5]) or "none"))


if __name__ == "__main__":
    main()
