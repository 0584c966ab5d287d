// What every fuzz target of the programs shares: the budget of counting work
// per input, the settings it starts with, the filter of inputs that cannot
// be run in a fuzzer's time, and the run of a program on the bytes of one
// input.
#ifndef HEDRONA_TESTS_FUZZ_FUZZ_SUPPORT_H
#define HEDRONA_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"
#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"
#include "program_input.h"

// Counting walks the integer points of a polytope at every sample of the
// interpolation, and the number of samples grows with the number of
// parameters and the product of their periods (eight parameters of period 10
// take 3^8 x 10^6 counts; vertex denominators of one digit already give a
// period of 870), and the points per sample with the size of the polytope.
// Such work is legitimate but has no bound that a filter can read off the
// input; nor has verify_enumeration's walk over a cube of parameter values,
// which grows as its side to the number of parameters. So a unit may compute
// the bounds of a variable (every counting walk asks for them at each step)
// and test a parameter point's domain (the walk does at every point)
// kBoundBudget times in all. Past the budget the next call raises the
// library's overflow error, which every caller already meets when
// completing a polyhedron overflows, and the unit ends through that path
// instead of running out the fuzzer's timeout. The targets link with
// Variable_Bounds and in_domain wrapped (--wrap on their mangled names), so
// the calls from other objects come here; the wrappers are defined in this
// header because each target is a single source file.
constexpr long kBoundBudget = 50000;
inline long bound_budget = kBoundBudget;

inline void spend_budget(const char *function) {
  if (--bound_budget < 0) throw_exception(overflow_error, function, __FILE__, __LINE__);
}

extern "C" int __real__Z15Variable_BoundsiP10PolyhedronPlS1_S1_(int, Polyhedron *, Value *, Value *, Value *);
extern "C" int __real__Z9in_domainP10PolyhedronPKl(Polyhedron *, const Value *);

extern "C" int __wrap__Z15Variable_BoundsiP10PolyhedronPlS1_S1_(int pos, Polyhedron *P, Value *point, Value *lower,
                                                              Value *upper) {
  spend_budget("Variable_Bounds");
  return __real__Z15Variable_BoundsiP10PolyhedronPlS1_S1_(pos, P, point, lower, upper);
}

extern "C" int __wrap__Z9in_domainP10PolyhedronPKl(Polyhedron *P, const Value *point) {
  spend_budget("in_domain");
  return __real__Z9in_domainP10PolyhedronPKl(P, point);
}

// Whether the wraps are in place: a count of the four points of 0 <= x <= 3
// through the library, and a test of a point's domain, must spend budget.
// Without them the budget would silently bound nothing.
inline bool bound_budget_linked() {
  using namespace hedrona;
  MatrixOwner M(Matrix_Alloc(2, 3));
  if (!M) return false;
  const Value rows[2][3] = {{1, 1, 0}, {1, -1, 3}};
  for (unsigned i = 0; i < 2; i++)
    for (unsigned j = 0; j < 3; j++) M->p[i][j] = rows[i][j];
  PolyhedronOwner P(Constraints2Polyhedron(M.get(), 200));
  PolyhedronOwner U(Universe_Polyhedron(0));
  DomainOwner L(P && U ? Polyhedron_Scan(P.get(), U.get(), 200) : nullptr);
  if (!L) return false;
  Value point[3] = {0, 0, 1}, count = 0;
  bound_budget = kBoundBudget;
  count_points(1, L.get(), point, &count);
  if (count != 4 || bound_budget == kBoundBudget) return false;
  const long before = bound_budget;
  in_domain(U.get(), point);
  return bound_budget < before;
}

// Matrices of at most max_values Values keep every run short (the size of a
// generator system can grow exponentially with the dimension); caught
// overflows are expected on arbitrary input and are not traced; standard
// output, where the programs and the library print, is discarded (libFuzzer
// reports on standard error). Returns LLVMFuzzerInitialize's status.
inline int start_fuzzing(long max_values) {
  Matrix_Read_Limit = max_values;
  exception_trace_mask = 0;
  // libFuzzer ignores the status of its initialisation: stop here.
  if (!bound_budget_linked()) {
    fprintf(stderr, "the fuzz target is linked without its budget of variable bounds and domain tests\n");
    exit(1);
  }
  return freopen("/dev/null", "w", stdout) ? 0 : 1;
}

// A stream that discards what a program writes to its output argument.
inline FILE *sink() {
  static FILE *out = fopen("/dev/null", "w");
  return out;
}

// The work of some programs grows with the magnitude of the entries, not
// only with the sizes that the matrix reader bounds: a vertex denominator of
// 10^13 makes an enumeration period of 10^13, and a lattice difference lists
// as many cosets as the index. Such inputs are legitimate but not fuzzable,
// so a target passes over runs of more digits than it allows.
inline bool only_small_numbers(const uint8_t *data, size_t size, int max_digits) {
  int digits = 0;
  for (size_t i = 0; i < size; i++) {
    digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0;
    if (digits > max_digits) return false;
  }
  return true;
}

// Runs program on the input as a stream. An overflow that the library passes
// on would end the program (as it should); here it is a normal outcome of
// arbitrary input, and the owners of the program and the library must
// release everything on the way.
template <class Program>
void run_on_input(const uint8_t *data, size_t size, Program program) {
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return;
  bound_budget = kBoundBudget;
  CATCH(overflow_error) {
    program(in);
    UNCATCH(overflow_error);
  } HANDLER {
  } END_CATCH
  fclose(in);
}

#endif
