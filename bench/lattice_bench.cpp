// Google Benchmark program for the lattice normal forms: ColumnHermite and
// SmithForm on seeded random square matrices (entries in -100..100), against
// FLINT's fmpz_mat_hnf (on the transpose: its row form is our column form)
// and fmpz_mat_snf when FLINT is linked.
//
// For each size n (4 to 40) and each form it keeps the first 16 matrices
// whose form fits in 64 bits (out of at most 400 tried; the eliminations'
// intermediate entries outgrow 64 bits long before the results do); a size
// where none fits is reported on standard error and has no benchmark. Each
// benchmark runs its whole set of matrices per iteration.
//
//   lattice_bench [benchmark flags]   run the benchmarks
//   lattice_bench --gp-script         print a PARI/GP script timing mathnf and
//                                     matsnf on the same sets (bench/lattice_compare.sh)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hedrona/lattice.h"

#ifdef HEDRONA_HAVE_FLINT
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#endif

namespace {

using hedrona::MatrixOwner;

constexpr int kSetSize = 16, kTries = 400, kBound = 100;

enum Form { kHermite, kSmith };
const char *const kFormName[] = {"hermite", "smith"};

struct SizeSet {
  unsigned n;
  Form form;
  int tried = 0;
  std::vector<MatrixOwner> matrices;
};

bool fits(const Matrix *A, Form form) {
  bool ok = true;
  const int saved = exception_trace_mask;
  exception_trace_mask = 0;
  CATCH(overflow_error) {
    Matrix *X, *Y, *Z = nullptr;
    if (form == kHermite)
      ColumnHermite(A, &X, &Y);
    else
      SmithForm(A, &X, &Y, &Z);
    MatrixOwner x(X), y(Y), z(Z);
    UNCATCH(overflow_error);
  } HANDLER {
    ok = false;
  } END_CATCH
  exception_trace_mask = saved;
  return ok;
}

SizeSet make_set(unsigned n, Form form) {
  SizeSet set{n, form, 0, {}};
  std::mt19937_64 rng(n);
  while (set.tried < kTries && (int)set.matrices.size() < kSetSize) {
    MatrixOwner A(Matrix_Alloc(n, n));
    for (unsigned i = 0; i < n; i++)
      for (unsigned j = 0; j < n; j++) A->p[i][j] = (Value)(rng() % (2 * kBound + 1)) - kBound;
    set.tried++;
    if (fits(A.get(), form)) set.matrices.push_back(std::move(A));
  }
  return set;
}

// Sizes stop at the first one where neither form fits any matrix.
std::vector<SizeSet> &sets() {
  static std::vector<SizeSet> all = [] {
    std::vector<SizeSet> v;
    for (unsigned n = 4; n <= 40; n++) {
      SizeSet h = make_set(n, kHermite), s = make_set(n, kSmith);
      const bool any = !h.matrices.empty() || !s.matrices.empty();
      v.push_back(std::move(h));
      v.push_back(std::move(s));
      if (!any) break;
    }
    return v;
  }();
  return all;
}

void label(benchmark::State &state, const SizeSet &set) {
  state.counters["matrices"] = (double)set.matrices.size();
  state.counters["tried"] = (double)set.tried;
}

void run_hermite(benchmark::State &state, const SizeSet *set) {
  for (auto _ : state)
    for (const MatrixOwner &A : set->matrices) {
      Matrix *H, *U;
      ColumnHermite(A.get(), &H, &U);
      benchmark::DoNotOptimize(H);
      Matrix_Free(H);
      Matrix_Free(U);
    }
  label(state, *set);
}

void run_smith(benchmark::State &state, const SizeSet *set) {
  for (auto _ : state)
    for (const MatrixOwner &A : set->matrices) {
      Matrix *U, *V, *S;
      SmithForm(A.get(), &U, &V, &S);
      benchmark::DoNotOptimize(S);
      Matrix_Free(U);
      Matrix_Free(V);
      Matrix_Free(S);
    }
  label(state, *set);
}

#ifdef HEDRONA_HAVE_FLINT
struct FlintSet {
  std::vector<fmpz_mat_struct> inputs, transposes, outputs;
  explicit FlintSet(const SizeSet &set) {
    const slong n = set.n;
    for (const MatrixOwner &A : set.matrices) {
      fmpz_mat_struct a, t, o;
      fmpz_mat_init(&a, n, n);
      fmpz_mat_init(&t, n, n);
      fmpz_mat_init(&o, n, n);
      for (slong i = 0; i < n; i++)
        for (slong j = 0; j < n; j++) {
          fmpz_set_si(fmpz_mat_entry(&a, i, j), A->p[i][j]);
          fmpz_set_si(fmpz_mat_entry(&t, j, i), A->p[i][j]);
        }
      inputs.push_back(a);
      transposes.push_back(t);
      outputs.push_back(o);
    }
  }
  ~FlintSet() {
    for (auto *v : {&inputs, &transposes, &outputs})
      for (fmpz_mat_struct &m : *v) fmpz_mat_clear(&m);
  }
};

void run_hermite_flint(benchmark::State &state, const SizeSet *set) {
  FlintSet f(*set);
  for (auto _ : state)
    for (size_t k = 0; k < f.inputs.size(); k++) fmpz_mat_hnf(&f.outputs[k], &f.transposes[k]);
  label(state, *set);
}

void run_smith_flint(benchmark::State &state, const SizeSet *set) {
  FlintSet f(*set);
  for (auto _ : state)
    for (size_t k = 0; k < f.inputs.size(); k++) fmpz_mat_snf(&f.outputs[k], &f.inputs[k]);
  label(state, *set);
}
#endif

// mathnf is PARI's column form (upper triangular): the same work as ours up
// to the order of rows and columns.
void print_gp_script() {
  for (const SizeSet &set : sets()) {
    if (set.matrices.empty()) continue;
    printf("L=[");
    for (size_t k = 0; k < set.matrices.size(); k++) {
      const Matrix *A = set.matrices[k].get();
      printf("%sMat([", k ? "," : "");
      for (unsigned i = 0; i < A->NbRows; i++)
        for (unsigned j = 0; j < A->NbColumns; j++) printf("%s%ld", j ? "," : (i ? ";" : ""), A->p[i][j]);
      printf("])");
    }
    printf("];\n");
    // Repeat until at least half a second has passed; report ms per set.
    const char *op = set.form == kHermite ? "mathnf" : "matsnf";
    printf("r=0;t0=getabstime();while(getabstime()-t0<500,for(k=1,#L,%s(L[k]));r++);t=getabstime()-t0;", op);
    printf("print(\"%s_pari/n%u \",t/r*1.);\n", kFormName[set.form], set.n);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "--gp-script") == 0) {
    print_gp_script();
    return 0;
  }
  for (const SizeSet &set : sets()) {
    const std::string form = kFormName[set.form], n = "/n" + std::to_string(set.n);
    if (set.matrices.empty()) {
      fprintf(stderr, "%s%s: none of %d matrices fits in 64 bits\n", form.c_str(), n.c_str(), set.tried);
      continue;
    }
    using Run = void (*)(benchmark::State &, const SizeSet *);
    const bool h = set.form == kHermite;
    Run ours = h ? run_hermite : run_smith;
    benchmark::RegisterBenchmark((form + n).c_str(), ours, &set)->Unit(benchmark::kMicrosecond);
#ifdef HEDRONA_HAVE_FLINT
    Run flint = h ? run_hermite_flint : run_smith_flint;
    benchmark::RegisterBenchmark((form + "_flint" + n).c_str(), flint, &set)->Unit(benchmark::kMicrosecond);
#endif
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
