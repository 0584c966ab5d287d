#!/usr/bin/env python3
"""Whole-process timing behind compare.sh --whole-process: for every
hull-of-members instance (or those matching REGEX), writes its domain_test
input once, then runs domain_test, ppl_hull and, when given, cdd_hull on it
in turn, RUNS times each, and prints one Markdown table of the median CPU
time (user + system of the process: reading, computing, printing) and the
peak resident set.

The peak is taken in one more run of each under GNU time: a child forked from
this script would count the script's own pages in its peak.

    whole_process.py DOMAIN_TEST PPL_HULL HULL_INPUT [--cdd CDD_HULL] [--runs N] [--pattern REGEX]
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
    ap.add_argument("--cdd", help="cdd_hull, the same job by cddlib")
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
        programs = [("hed", args.domain_test), ("ppl", args.ppl_hull)] + ([("cdd", args.cdd)] if args.cdd else [])
        times = {key: [] for key, _ in programs}
        for _ in range(args.runs):
            for key, program in programs:
                times[key].append(run(program, path, os.path.join(work, key)))
        rss = {key: peak_kb(program, path) for key, program in programs}
        points = sum(int(line.split()[1]) for line in open(path) if line.startswith("D "))
        median = {key: statistics.median(t) for key, t in times.items()}
        printed = {key: printed_rows(os.path.join(work, key)) for key, _ in programs}
        if len(set(printed.values())) != 1:
            sys.exit(f"hull_members/{name}: the programs printed different numbers of rows {printed}")
        rows.append((name, points, printed, median, rss))
    with_cdd = bool(args.cdd)
    print("| input (points as members) | points | rows | Hedrona ms | PPL ms | Hedrona/PPL"
          + (" | cddlib ms | Hedrona/cddlib" if with_cdd else "") + " | Hedrona MiB | PPL MiB"
          + (" | cddlib MiB |" if with_cdd else " |"))
    print("|---|---:|---:|---:|---:|---:|" + ("---:|---:|" if with_cdd else "") + "---:|---:|" + ("---:|" if with_cdd else ""))
    logs, cdd_logs = [], []
    for name, n, printed, t, rss in rows:
        logs.append(math.log(t["hed"] / t["ppl"]))
        line = f"| {name} | {n} | {printed['hed']} | {t['hed']:.1f} | {t['ppl']:.1f} | {t['hed'] / t['ppl']:.3g}"
        if with_cdd:
            cdd_logs.append(math.log(t["hed"] / t["cdd"]))
            line += f" | {t['cdd']:.1f} | {t['hed'] / t['cdd']:.3g}"
        line += f" | {rss['hed'] / 1024:.1f} | {rss['ppl'] / 1024:.1f}"
        if with_cdd:
            line += f" | {rss['cdd'] / 1024:.1f}"
        print(line + " |")
    if logs:
        print()
        print(f"Geometric mean of Hedrona/PPL: {math.exp(sum(logs) / len(logs)):.3g}"
              f" ({len(logs)} instances); slower than PPL: "
              + (" ".join(r[0] for r in rows if r[3]["hed"] > r[3]["ppl"]) or "none")
              + "; peak memory above PPL: " + (" ".join(r[0] for r in rows if r[4]["hed"] > r[4]["ppl"]) or "none"))
    if cdd_logs:
        print(f"Geometric mean of Hedrona/cddlib: {math.exp(sum(cdd_logs) / len(cdd_logs)):.3g}"
              f" ({len(cdd_logs)} instances); slower than cddlib: "
              + (" ".join(r[0] for r in rows if r[3]["hed"] > r[3]["cdd"]) or "none")
              + "; peak memory above cddlib: " + (" ".join(r[0] for r in rows if r[4]["hed"] > r[4]["cdd"]) or "none"))


if __name__ == "__main__":
    main()
