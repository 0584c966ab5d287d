// Runs one benchmark instance through one peer library and prints one line:
//   instance=<op/name> peer=<ppl|cdd> seconds=<CPU seconds per run> reps=<n>
//   pieces=<n> generators=<n> lines=<n> facets=<n> equations=<n> max_bits=<n> rss_kb=<n>
// (or "unsupported=1" when the peer has no counterpart of the operation).
// Operands of set operations are built before timing.
// Each instance runs in its own process so that rss_kb (peak resident set,
// getrusage) belongs to that instance alone. Times are CPU time, as in
// kernel_bench, so that other load on the machine disturbs them less.
//
//   peer_bench --list
//   peer_bench --peer ppl --instance to_generators/cube/d12 [--min-time 0.5] [--max-reps 1000]
//   peer_bench --peer cdd --idle       (the peak resident set of the program alone)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "families.h"
#include "runners.h"

namespace {

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

long peak_rss_kb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

int usage() {
  fprintf(stderr,
          "usage: peer_bench --list\n"
          "       peer_bench --peer ppl|cdd (--instance NAME [--min-time S] [--max-reps N] | --idle)\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string peer, name;
  double min_time = 0.5;
  long max_reps = 1000;
  bool list = false, idle = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--list")
      list = true;
    else if (a == "--idle")
      idle = true;
    else if (a == "--peer" && has_value)
      peer = argv[++i];
    else if (a == "--instance" && has_value)
      name = argv[++i];
    else if (a == "--min-time" && has_value)
      min_time = atof(argv[++i]);
    else if (a == "--max-reps" && has_value)
      max_reps = atol(argv[++i]);
    else
      return usage();
  }
  std::vector<bench::Instance> instances = bench::all_instances();
  if (list) {
    for (const auto &instance : instances) printf("%s\n", bench::full_name(instance).c_str());
    return 0;
  }
  bench::Run (*prepare)(const bench::Instance &) = nullptr;
  if (peer == "ppl")
    prepare = bench::prepare_ppl;
  else if (peer == "cdd")
    prepare = bench::prepare_cdd;
  else
    return usage();
  if (idle) {
    printf("peer=%s idle=1 rss_kb=%ld\n", peer.c_str(), peak_rss_kb());
    return 0;
  }
  const bench::Instance *instance = bench::find_instance(instances, name);
  if (!instance) {
    fprintf(stderr, "peer_bench: no instance named %s\n", name.c_str());
    return 2;
  }

  bench::Run run = prepare(*instance);
  if (!run) {
    printf("instance=%s peer=%s unsupported=1 rss_kb=%ld\n", name.c_str(), peer.c_str(), peak_rss_kb());
    return 0;
  }
  bench::Counts counts;
  long reps = 0;
  double start = cpu_seconds(), elapsed = 0;
  do {
    counts = run();
    reps++;
    elapsed = cpu_seconds() - start;
  } while (elapsed < min_time && reps < max_reps);

  printf(
      "instance=%s peer=%s seconds=%.6e reps=%ld pieces=%ld generators=%ld lines=%ld facets=%ld equations=%ld "
      "max_bits=%ld rss_kb=%ld\n",
      name.c_str(), peer.c_str(), elapsed / (double)reps, reps, counts.pieces, counts.generators, counts.lines,
      counts.facets, counts.equations, counts.max_bits, peak_rss_kb());
  return 0;
}
