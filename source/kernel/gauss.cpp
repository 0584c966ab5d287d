// Gaussian elimination of equalities (or lines) over exact integers, reducing
// the remaining rows by them.
#include "holders.h"
#include "arith/report.h"
#include "arith/protect.h"

using namespace hedrona_kernel;

int Gauss4(Value **p, int NE, int NbRows, int Dimension) {
  // The pivot columns; rows are rarely wider than the stack array.
  int local[64];
  MallocOwner<int[]> heap;
  int *col = local;
  if (Dimension > 64) {
    heap = take_block<int>((size_t)Dimension);
    col = heap.get();
  }
  if (!col) {
    // Not 0: a rank of 0 would pass for "no equality" and give a wrong result.
    out_of_memory("Gauss");
    return -1;
  }
  int rank = 0;
  PROTECT(all_exceptions_mask) {
    for (int j = 1; j <= Dimension; j++) {
      int i = rank;
      while (i < NE && p[i][j] == 0) i++;
      if (i == NE) continue;
      // Column 0 (a kind or a count) belongs to the row position.
      if (i != rank) Vector_Exchange(p[i] + 1, p[rank] + 1, (unsigned)Dimension);
      Value g;
      Vector_Gcd(p[rank] + 1, (unsigned)Dimension, &g);
      if (g > 1) Vector_Divide(p[rank] + 1, p[rank] + 1, g, (unsigned)Dimension);
      if (p[rank][j] < 0) Vector_Negate(p[rank] + 1, p[rank] + 1, (unsigned)Dimension);
      for (i = rank + 1; i < NE; i++)
        if (p[i][j] != 0) Combine(p[i], p[rank], p[i], j, (unsigned)Dimension);
      col[rank] = j;
      rank++;
    }
    // The pivots are positive, so every reduced row keeps a positive
    // multiplier: inequalities keep their direction, vertices their sign.
    for (int r = rank - 1; r >= 0; r--) {
      int j = col[r];
      for (int i = 0; i < r; i++)
        if (p[i][j] != 0) Combine(p[i], p[r], p[i], j, (unsigned)Dimension);
      for (int i = NE; i < NbRows; i++)
        if (p[i][j] != 0) Combine(p[i], p[r], p[i], j, (unsigned)Dimension);
    }
  }
  ON_UNWIND { RETHROW(); }
  END_PROTECT
  return rank;
}

int Gauss(Matrix *Mat, int NE, int Dimension) { return Gauss4(Mat->p, NE, (int)Mat->NbRows, Dimension); }
