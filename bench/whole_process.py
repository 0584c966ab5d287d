#!/usr/bin/env python3
"""Whole-process timing behind compare.sh --whole-process: for every
hull-of-members instance (or those matching REGEX), writes its domain_test
input once, then runs domain_test and ppl_hull on it alternately, RUNS times
each, and prints one Markdown table of the median CPU time (user + system of
the process: reading, computing, printing) and the peak resident set.

The peak is taken in one more run of each under GNU time: a child forked from
this script would count the script's own pages in its peak.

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
    return (usage.ru_utime + usage.ru_stime) * 1000


def peak_kb(program, input_path):
    with open(input_path, "rb") as fin, tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, program], stdin=fin,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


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
        for _ in range(args.runs):
            for key, program in (("hed", args.domain_test), ("ppl", args.ppl_hull)):
                times[key].append(run(program, path, os.path.join(work, key)))
        rss = {"hed": peak_kb(args.domain_test, path), "ppl": peak_kb(args.ppl_hull, path)}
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
              + (" ".join(r[0] for r in rows if r[4] > r[5]) or "none")
              + "; peak memory above PPL: " + (" ".join(r[0] for r in rows if r[6] > r[7]) or "none"))


if __name__ == "__main__":
    main()
