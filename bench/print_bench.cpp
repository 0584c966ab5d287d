// The cost of printing a large system against the conversion that produced
// it: the 32,768 vertices of the 15-cube from its 30 constraints, printed
// with Polyhedron_Print ("%4ld ") and, as a matrix, with Matrix_Print
// (" %4ld  "), into /dev/null and into a regular file (under TMPDIR, or
// /tmp), whose writes reach the page cache. Compare each print's time with
// conversion/cube15.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "hedrona/matrix.h"
#include "hedrona/polyhedron.h"

namespace {

using namespace hedrona;

constexpr unsigned kDimension = 15;

MatrixOwner cube_constraints() {
  MatrixOwner M(Matrix_Alloc(2 * kDimension, kDimension + 2));
  for (unsigned i = 0; i < kDimension; i++) {
    M->p[2 * i][0] = 1;
    M->p[2 * i][i + 1] = 1;
    M->p[2 * i + 1][0] = 1;
    M->p[2 * i + 1][i + 1] = -1;
    M->p[2 * i + 1][kDimension + 1] = 1;
  }
  return M;
}

PolyhedronOwner cube() {
  MatrixOwner M = cube_constraints();
  return PolyhedronOwner(Constraints2Polyhedron(M.get(), 200000));
}

std::string regular_file() {
  const char *dir = getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/hedrona_print_bench.txt";
}

void conversion(benchmark::State &state) {
  MatrixOwner M = cube_constraints();
  for (auto _ : state) {
    PolyhedronOwner P(Constraints2Polyhedron(M.get(), 200000));
    benchmark::DoNotOptimize(P.get());
  }
}

// Each iteration reopens the file, so every print writes all of its text.
template <class Print>
void print_to(benchmark::State &state, const std::string &path, Print print) {
  for (auto _ : state) {
    state.PauseTiming();
    FILE *out = fopen(path.c_str(), "w");
    state.ResumeTiming();
    if (!out) {
      state.SkipWithError("cannot open the output");
      break;
    }
    print(out);
    fflush(out);
    state.PauseTiming();
    fclose(out);
    state.ResumeTiming();
  }
}

void polyhedron_print(benchmark::State &state, const std::string &path) {
  PolyhedronOwner P = cube();
  print_to(state, path, [&](FILE *out) { Polyhedron_Print(out, "%4ld ", P.get()); });
}

void matrix_print(benchmark::State &state, const std::string &path) {
  PolyhedronOwner P = cube();
  MatrixOwner R(Matrix_Alloc(P->NbRays, kDimension + 2));
  for (unsigned i = 0; i < P->NbRays; i++)
    for (unsigned j = 0; j < kDimension + 2; j++) R->p[i][j] = P->Rays[i][j];
  print_to(state, path, [&](FILE *out) { Matrix_Print(out, " %4ld  ", R.get()); });
}

}  // namespace

BENCHMARK(conversion)->Name("conversion/cube15")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(polyhedron_print, null, std::string("/dev/null"))
    ->Name("Polyhedron_Print/cube15/dev_null")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(polyhedron_print, file, regular_file())
    ->Name("Polyhedron_Print/cube15/file")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(matrix_print, null, std::string("/dev/null"))
    ->Name("Matrix_Print/cube15/dev_null")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(matrix_print, file, regular_file())
    ->Name("Matrix_Print/cube15/file")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
