// Google Benchmark program: one benchmark per instance of bench/families.h,
// named "<op>/<family>/<sizes>", with the sizes of the result as counters
// (generators, lines, facets, equations, summed over the members of a domain,
// and pieces, its number of members; facets leave out the positivity
// constraint 1 >= 0, as the peers do).
//
// Conversions build their input matrix from the plain rows in every
// iteration, because they use it as working storage (the peers also build
// their input inside the timed loop). Set operations get their operand
// polyhedra, with both systems, before the timed loop.
//
// After the benchmarks it writes "peak_rss_kb=<n>" (getrusage) on standard
// error, so that bench/compare.sh can run one instance per process and read
// that instance's peak memory.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "families.h"
#include "hedrona/domain.h"
#include "hedrona/polyhedron.h"

namespace {

using namespace hedrona;

struct Counts {
  long generators = 0, lines = 0, facets = 0, equations = 0, pieces = 0;
};

bool is_positivity(const Value *row, unsigned dim) {
  if (row[0] != 1 || row[dim + 1] <= 0) return false;
  for (unsigned j = 1; j <= dim; j++)
    if (row[j] != 0) return false;
  return true;
}

Counts counts_of(const Polyhedron *D) {
  Counts c;
  for (const Polyhedron *P = D; P; P = P->next) {
    long positivity = 0;
    for (unsigned i = P->NbEquations; i < P->NbConstraints; i++) positivity += is_positivity(P->Constraints[i], P->Dimension);
    c.generators += P->NbRays;
    c.lines += P->NbLines;
    c.facets += (long)(P->NbConstraints - P->NbEquations) - positivity;
    c.equations += P->NbEquations;
    c.pieces++;
  }
  return c;
}

// Operands prepared before timing, and the timed operation on them (which
// returns a new domain, or null on failure).
struct Case {
  std::vector<DomainOwner> operands;
  MatrixOwner rows;
  std::function<Polyhedron *()> run;
};

Polyhedron *from_constraints(const bench::Rows &rows) {
  MatrixOwner m(bench::to_matrix(rows));
  return m ? Constraints2Polyhedron(m.get(), 0) : nullptr;
}

Polyhedron *from_generators(const bench::Rows &rows) {
  MatrixOwner m(bench::to_matrix(rows));
  return m ? Rays2Polyhedron(m.get(), 0) : nullptr;
}

// Adding an operation is one case here and one in each peer runner.
void prepare(const bench::Instance &in, Case &c) {
  const auto &ops = in.operands;
  switch (in.op) {
    case bench::Op::ToGenerators:
      c.run = [&ops] { return from_constraints(ops[0]); };
      return;
    case bench::Op::ToConstraints:
      c.run = [&ops] { return from_generators(ops[0]); };
      return;
    case bench::Op::AddRays:
      c.operands.emplace_back(from_generators(ops[0]));
      c.rows.reset(bench::to_matrix(ops[1]));
      c.run = [&c] { return AddRays(c.rows->p[0], c.rows->NbRows, c.operands[0].get(), 0); };
      return;
    case bench::Op::Hull:
      // One domain of two members; DomainConvex does not change it.
      c.operands.emplace_back(from_generators(ops[0]));
      c.operands[0]->next = from_generators(ops[1]);
      c.run = [&c] { return DomainConvex(c.operands[0].get(), 0); };
      return;
    case bench::Op::Intersection:
    case bench::Op::Difference:
      c.operands.emplace_back(from_constraints(ops[0]));
      c.operands.emplace_back(from_constraints(ops[1]));
      if (in.op == bench::Op::Intersection)
        c.run = [&c] { return DomainIntersection(c.operands[0].get(), c.operands[1].get(), 0); };
      else
        c.run = [&c] { return DomainDifference(c.operands[0].get(), c.operands[1].get(), 0); };
      return;
    case bench::Op::HullOfMembers: {
      // Two domains of one-point members, each point given by its equalities
      // as a program reads it.
      const bench::Rows &points = ops[0];
      const size_t half = points.rows.size() / 2;
      for (int part = 0; part < 2; part++) {
        Polyhedron *first = nullptr, *last = nullptr;
        for (size_t i = part ? half : 0; i < (part ? points.rows.size() : half); i++) {
          bench::Rows eqs{points.dim, {}};
          const auto &x = points.rows[i];
          for (unsigned j = 0; j < points.dim; j++) {
            std::vector<long> row(points.dim + 2, 0);
            row[j + 1] = x[points.dim + 1];
            row[points.dim + 1] = -x[j + 1];
            eqs.rows.push_back(row);
          }
          Polyhedron *P = from_constraints(eqs);
          (last ? last->next : first) = P;
          last = P;
        }
        c.operands.emplace_back(first);
      }
      c.run = [&c] {
        DomainOwner U(DomainUnion(c.operands[0].get(), c.operands[1].get(), 0));
        return U ? DomainConvex(U.get(), 0) : nullptr;
      };
      return;
    }
    case bench::Op::StepConstraints:
      c.rows.reset(bench::to_matrix(ops[0]));
      c.run = [&c] {
        PolyhedronOwner P(Universe_Polyhedron(c.rows->NbColumns - 2));
        for (unsigned i = 0; i < c.rows->NbRows && P; i++) P.reset(AddConstraints(c.rows->p[i], 1, P.get(), 0));
        return P.release();
      };
      return;
    case bench::Op::StepRays:
      c.rows.reset(bench::to_matrix(ops[0]));
      c.run = [&c] {
        MatrixOwner first(Matrix_Alloc(1, c.rows->NbColumns));
        Vector_Copy(c.rows->p[0], first->p[0], c.rows->NbColumns);
        PolyhedronOwner P(Rays2Polyhedron(first.get(), 0));
        for (unsigned i = 1; i < c.rows->NbRows && P; i++) P.reset(AddRays(c.rows->p[i], 1, P.get(), 0));
        return P.release();
      };
      return;
    case bench::Op::StepIntersections:
    case bench::Op::StepDifferences:
      // One operand domain per step, built before timing: the half-space of
      // each constraint, or the half-space of its complement.
      for (const auto &row : ops[0].rows) {
        bench::Rows one{ops[0].dim, {row}};
        if (in.op == bench::Op::StepDifferences) {
          for (unsigned j = 1; j <= ops[0].dim + 1; j++) one.rows[0][j] = -row[j];
          one.rows[0][ops[0].dim + 1] -= 1;
        }
        c.operands.emplace_back(from_constraints(one));
      }
      c.run = [&c, op = in.op] {
        DomainOwner D(Universe_Polyhedron(c.operands[0]->Dimension));
        for (size_t i = 0; i < c.operands.size() && D; i++)
          D.reset(op == bench::Op::StepIntersections ? DomainIntersection(D.get(), c.operands[i].get(), 0)
                                                     : DomainDifference(D.get(), c.operands[i].get(), 0));
        return D.release();
      };
      return;
    case bench::Op::StepCuts:
      c.rows.reset(bench::to_matrix(ops[0]));
      c.run = [&c] {
        PolyhedronOwner P(Universe_Polyhedron(c.rows->NbColumns - 2));
        for (unsigned i = 0; i < c.rows->NbRows && P; i++) P.reset(SubConstraint(c.rows->p[i], P.get(), 0, 3));
        return P.release();
      };
      return;
    case bench::Op::StepHulls:
      // One member per point, built before timing.
      for (const auto &row : ops[0].rows) c.operands.emplace_back(from_generators(bench::Rows{ops[0].dim, {row}}));
      c.run = [&c] {
        DomainOwner D(Polyhedron_Copy(c.operands[0].get()));
        for (size_t i = 1; i < c.operands.size() && D; i++) {
          DomainOwner U(DomainUnion(D.get(), c.operands[i].get(), 0));
          D.reset(U ? DomainConvex(U.get(), 0) : nullptr);
        }
        return D.release();
      };
      return;
  }
}

void run(benchmark::State &state, const bench::Instance *instance) {
  Case c;
  prepare(*instance, c);
  Counts counts;
  for (auto _ : state) {
    Polyhedron *D = nullptr;
    bool overflow = false;
    CATCH(overflow_error) {
      D = c.run();
      UNCATCH(overflow_error);
    }
    HANDLER { overflow = true; }
    END_CATCH
    if (overflow) {
      state.SkipWithError("overflow_error");
      break;
    }
    if (!D) {
      state.SkipWithError("operation failed");
      break;
    }
    counts = counts_of(D);
    Domain_Free(D);
  }
  state.counters["generators"] = (double)counts.generators;
  state.counters["lines"] = (double)counts.lines;
  state.counters["facets"] = (double)counts.facets;
  state.counters["equations"] = (double)counts.equations;
  state.counters["pieces"] = (double)counts.pieces;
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
