// Google Benchmark program: one benchmark per instance of bench/families.h,
// named "<op>/<family>/<sizes>", with the sizes of the result as counters
// (generators, lines, facets, equations; facets leave out the positivity
// constraint 1 >= 0, as the peers do). Every iteration builds its input matrix
// from the plain rows, because the conversions use it as working storage;
// the peers also build their input inside the timed loop.
//
// After the benchmarks it writes "peak_rss_kb=<n>" (getrusage) on standard
// error, so that bench/compare.sh can run one instance per process and read
// that instance's peak memory.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "families.h"
#include "hedrona/polyhedron.h"

namespace {

struct Counts {
  long generators, lines, facets, equations;
};

bool is_positivity(const Value *row, unsigned dim) {
  if (row[0] != 1 || row[dim + 1] <= 0) return false;
  for (unsigned j = 1; j <= dim; j++)
    if (row[j] != 0) return false;
  return true;
}

Counts counts_of(const Polyhedron *P) {
  long positivity = 0;
  for (unsigned i = P->NbEquations; i < P->NbConstraints; i++) positivity += is_positivity(P->Constraints[i], P->Dimension);
  return Counts{(long)P->NbRays, (long)P->NbLines, (long)(P->NbConstraints - P->NbEquations) - positivity,
                (long)P->NbEquations};
}

// The operation under test on fresh working matrices; null on failure.
// Adding an operation is one case here and one in each peer runner.
Polyhedron *apply(const bench::Instance &instance) {
  Matrix *m = bench::to_matrix(instance.operands[0]);
  if (!m) return nullptr;
  Polyhedron *P = nullptr;
  switch (instance.op) {
    case bench::Op::ToGenerators:
      P = Constraints2Polyhedron(m, 0);
      break;
    case bench::Op::ToConstraints:
      P = Rays2Polyhedron(m, 0);
      break;
  }
  Matrix_Free(m);
  return P;
}

void run(benchmark::State &state, const bench::Instance *instance) {
  Counts counts{};
  for (auto _ : state) {
    Polyhedron *P = nullptr;
    bool overflow = false;
    CATCH(overflow_error) {
      P = apply(*instance);
      UNCATCH(overflow_error);
    }
    HANDLER { overflow = true; }
    END_CATCH
    if (overflow) {
      state.SkipWithError("overflow_error");
      break;
    }
    if (!P) {
      state.SkipWithError("conversion failed");
      break;
    }
    counts = counts_of(P);
    Polyhedron_Free(P);
  }
  state.counters["generators"] = (double)counts.generators;
  state.counters["lines"] = (double)counts.lines;
  state.counters["facets"] = (double)counts.facets;
  state.counters["equations"] = (double)counts.equations;
}

}  // namespace

int main(int argc, char **argv) {
  static const std::vector<bench::Instance> instances = bench::all_instances();
  for (const bench::Instance &instance : instances)
    benchmark::RegisterBenchmark(bench::full_name(instance).c_str(), run, &instance)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  fprintf(stderr, "peak_rss_kb=%ld\n", u.ru_maxrss);
  return 0;
}
