// The cddlib side of compare.sh's whole-process mode: reads the same
// domain_test input of one-point members (operation 1) and does the job as a
// cddlib user would: one double description of the generator matrix of all
// points, in exact GMP rationals, then its inequalities printed one row per
// constraint in the matrix layout (kind, coefficients, constant; entries as
// cddlib gives them), the positivity constraint left out as the others do.
#define GMPRATIONAL
#include <cddlib/setoper.h>
#include <cddlib/cdd.h>
#include <gmp.h>

#include <cstdio>

#include "point_members.h"

namespace {

bool positivity(dd_MatrixPtr m, dd_rowrange i) {
  if (mpq_sgn(m->matrix[i][0]) <= 0) return false;
  for (dd_colrange j = 1; j < m->colsize; j++)
    if (mpq_sgn(m->matrix[i][j]) != 0) return false;
  return true;
}

}  // namespace

int main() {
  dd_set_global_constants();
  unsigned dim = 0;
  const std::vector<bench::Point> points = bench::read_point_members(stdin, "cdd_hull", dim);
  dd_MatrixPtr m = dd_CreateMatrix((dd_rowrange)points.size(), (dd_colrange)dim + 1);
  m->representation = dd_Generator;
  m->numbtype = dd_Rational;
  for (size_t i = 0; i < points.size(); i++) {
    mpq_set_si(m->matrix[i][0], 1, 1);
    for (unsigned j = 0; j < dim; j++) {
      mpq_set_si(m->matrix[i][j + 1], points[i].p[j], (unsigned long)points[i].q);
      mpq_canonicalize(m->matrix[i][j + 1]);
    }
  }
  dd_ErrorType err = dd_NoError;
  dd_PolyhedraPtr poly = dd_DDMatrix2Poly(m, &err);
  if (err != dd_NoError) {
    dd_WriteErrorMessages(stderr, err);
    return 1;
  }
  dd_MatrixPtr h = dd_CopyInequalities(poly);
  unsigned rows = 0;
  for (dd_rowrange i = 0; i < h->rowsize; i++) rows += !positivity(h, i);
  printf("%u %u\n", rows, dim + 2);
  for (dd_rowrange i = 0; i < h->rowsize; i++) {
    if (positivity(h, i)) continue;
    printf("%4d ", set_member(i + 1, h->linset) ? 0 : 1);
    for (dd_colrange j = 1; j < h->colsize; j++) gmp_printf("%4Qd ", h->matrix[i][j]);
    gmp_printf("%4Qd \n", h->matrix[i][0]);
  }
  dd_FreeMatrix(h);
  dd_FreePolyhedra(poly);
  dd_FreeMatrix(m);
  dd_free_global_constants();
  return 0;
}
