// Gauss-Jordan reduction of an equality system, applied also to an affine
// transformation.
#include "holders.h"
#include "arith/report.h"

using namespace hedrona_kernel;

namespace {

Value checked_gcd_of_magnitudes(Value a, Value b) {
  Value ma, mb, g;
  value_abs_checked(ma, a);
  value_abs_checked(mb, b);
  Gcd(ma, mb, &g);
  return g;
}

}  // namespace

// Reduces M in place so that each pivot column is non-zero only in its pivot row, and returns the
// rank. pivot_column[p] keeps row p's column for the pass over T. On allocation failure it
// reports, sets Pol_status and returns 0.
int GaussSimplify(Matrix *M, Matrix *T) {
  const unsigned r = M->NbRows, c = M->NbColumns;
  MallocOwner<int[]> pivot_column = take_block<int>(c);
  if (!pivot_column) {
    out_of_memory("GaussSimplify", true);
    Pol_status = 1;
    return 0;
  }
  unsigned rank = 0;
  for (unsigned j = 0; j < c && rank < r; j++) {
    unsigned i = rank;
    while (i < r && M->p[i][j] == 0) i++;
    if (i == r) continue;
    if (i != rank) Vector_Exchange(M->p[i], M->p[rank], c);
    Value *pivot = M->p[rank];
    Value g;
    Vector_Gcd(pivot, c, &g);
    if (g > 1) Vector_Divide(pivot, pivot, g, c);
    if (pivot[j] < 0) Vector_Negate(pivot, pivot, c);
    // Clear column j in every other row, above as well as below.
    for (unsigned k = 0; k < r; k++) {
      if (k == rank || M->p[k][j] == 0) continue;
      // The gcd of the magnitudes, so the quotients keep the entries' signs: for -6 and 4 it is 2,
      // and -6/2 = -3.
      g = checked_gcd_of_magnitudes(M->p[k][j], pivot[j]);
      // Row k becomes (pivot[j]/g)·row − (row[j]/g)·pivot, which cancels column j: with pivot[j] =
      // 4 and row[j] = 6, g = 2 gives 2·6 − 3·4 = 0. Vector_Normalize then makes the row
      // primitive.
      Vector_Combine(M->p[k], pivot, M->p[k], value_div(pivot[j], g), value_neg(value_div(M->p[k][j], g)), c);
      Vector_Normalize(M->p[k], c);
    }
    pivot_column[rank] = (int)j;
    rank++;
  }
  // Without columns there is nothing to combine or check.
  if (!T || c == 0) return (int)rank;
  // T's rows are combined with M's over c Values.
  if (T->NbColumns != c || T->NbRows == 0) {
    errormsg1("GaussSimplify", "diffdim", "transformation does not fit the equalities");
    return (int)rank;
  }
  // The last T row is left out. A row whose index is the pivot column gets the pivot row added if
  // its entry there is zero and a later non-constant entry is not. Any other row is cleared in
  // column j only when row[j] divides t[j]: row[j] = 2, t[j] = 6 gives t − 3·row.
  for (unsigned p = 0; p < rank; p++) {
    const unsigned j = (unsigned)pivot_column[p];
    const Value *row = M->p[p];
    for (unsigned k = 0; k + 1 < T->NbRows; k++) {
      Value *t = T->p[k];
      if (k == j) {
        if (t[j] != 0) continue;
        bool rest = false;
        for (unsigned l = j + 1; l + 1 < c && !rest; l++) rest = t[l] != 0;
        if (rest) Vector_Add(t, row, t, c);
      } else if (t[j] != 0) {
        const Value g = checked_gcd_of_magnitudes(t[j], row[j]);
        if (value_div(row[j], g) == 1) Vector_Combine(t, row, t, 1, value_neg(value_div(t[j], g)), c);
      }
    }
  }
  // The last T row must read 0, …, 0, 1.
  const Value *last = T->p[T->NbRows - 1];
  bool corrupted = false;
  for (unsigned l = 0; l + 1 < c && !corrupted; l++) corrupted = last[l] != 0;
  if (corrupted) errormsg1("GaussSimplify", "corrtrans", "Corrupted transformation\n");
  if (last[c - 1] != 1) errormsg1("GaussSimplify", "corrtrans", "Corrupted transformation\n");
  return (int)rank;
}
