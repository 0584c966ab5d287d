// Choosing the variables that equalities can eliminate, and the column
// permutations that bring them to the front (or send them to the back).
#include <algorithm>
#include <cstdlib>

#include "hedrona/compress.h"
#include "hedrona/lattice.h"
#include "arith/report.h"
#include "arith/assertion.h"

using namespace hedrona;

namespace {

// Allocates at least one element, so a request for zero still returns a block that can be freed,
// unless allocation fails.
unsigned *new_array(unsigned n, const char *fn) {
  unsigned *a = (unsigned *)malloc((n ? n : 1) * sizeof(unsigned));
  if (!a) out_of_memory(fn);
  return a;
}

// The next larger word with as many set bits (Gosper).
unsigned long long next_combination(unsigned long long b) {
  // low is b's lowest set bit. Example: b = 0b0111 gives low = 1 and ripple = 0b1000. Then (0b1111
  // >> 2) / 1 = 0b11, and the result is 0b1011.
  const unsigned long long low = b & (~b + 1), ripple = b + low;
  return (((ripple ^ b) >> 2) / low) | ripple;
}

}  // namespace

unsigned int bit_count(unsigned long long x) { return (unsigned)__builtin_popcountll(x); }

// Tries the columns start..end as candidates. For each subset of k columns, in increasing mask
// order, it checks whether the k-by-k submatrix is non-singular. Bit j of the result stands for
// column start + j. The result is 0 when no subset qualifies, when k is 0 or exceeds the
// candidates, or on failure.
unsigned long long eliminable_vars(Matrix *Eqs, unsigned int start, unsigned int end) {
  static const char prototype[] = "unsigned long long eliminable_vars(Matrix *, unsigned int, unsigned int)";
  HEDRONA_ASSERT(start > 0 && (long)end < (long)Eqs->NbColumns - 1, "start>0 && end < Eqs->NbColumns-1", prototype);
  const unsigned w = end >= start ? end - start + 1 : 0, k = Eqs->NbRows;
  if (k > w) {
    // The emptiness of the system is looked at, though it does not change
    // the answer: more equalities than candidates never qualify.
    MatrixOwner copy(Matrix_Duplicate(Eqs));
    if (copy) {
      PolyhedronOwner P(Constraints2Polyhedron(copy.get(), Eqs->NbColumns * Eqs->NbColumns));
      if (P) (void)emptyQ(P.get());
    }
    return 0;
  }
  for (unsigned i = 0; i < k; i++)
    HEDRONA_ASSERT(!Vector_IsZero(Eqs->p[i], Eqs->NbColumns), "!Vector_IsZero(Eqs->p[i], Eqs->NbColumns)",
                    prototype);
  if (k == 0) return 0;
  // A shift by 64 or more would overflow the 64-bit mask.
  if (w >= 64) {
    errormsg1("eliminable_vars", "baddim", "more than 63 candidate columns");
    return 0;
  }
  MatrixOwner square(Matrix_Alloc(k, k));
  if (!square) return 0;
  const unsigned long long limit = 1ULL << w;
  // Starts from the lowest k bits and steps through every mask with k bits set until one reaches 1
  // << w.
  for (unsigned long long b = (1ULL << k) - 1; b < limit; b = next_combination(b)) {
    unsigned t = 0;
    for (unsigned j = 0; j < w; j++) {
      if (!(b >> j & 1)) continue;
      for (unsigned i = 0; i < k; i++) square->p[i][t] = Eqs->p[i][start + j];
      t++;
    }
    Matrix *h = nullptr;
    DomRightHermite(square.get(), &h, nullptr, nullptr);
    MatrixOwner H(h);
    // An allocation failure gives 0, the same answer as "no subset".
    if (!H) return 0;
    // Row Hermite form: a full-rank square has its last pivot on the diagonal.
    if (H->p[k - 1][k - 1] != 0) return b;
  }
  return 0;
}

// The permutation covers the columns after the kind column. The chosen variables go to positions
// 0..k-1, the parameters follow, then the other variables, and the constant stays last. Example: 3
// variables, 1 parameter and b = 0b101 give [0,3,1,2,4].
unsigned int *elimination_permutation(Matrix *Eqs, unsigned int nbParms) {
  const unsigned nbVars = Eqs->NbColumns - nbParms - 2;
  const unsigned long long b = eliminable_vars(Eqs, 1, nbVars);
  if (b == 0) return nullptr;
  const unsigned k = bit_count(b);
  unsigned *perm = new_array(Eqs->NbColumns - 1, "elimination_permutation");
  if (!perm) return nullptr;
  unsigned chosen = 0, other = k + nbParms;
  for (unsigned x = 0; x < nbVars; x++) perm[x] = (b >> x & 1) ? chosen++ : other++;
  for (unsigned x = 0; x < nbParms; x++) perm[nbVars + x] = k + x;
  perm[Eqs->NbColumns - 2] = Eqs->NbColumns - 2;
  return perm;
}

// Kept variables move to the front, then the parameters, and the eliminated variables go just
// before the constant at position last. Example: last = 4, nbParms = 1 and elim = {0} give
// [3,0,1,2,4].
unsigned int *elimination_permutation_last(unsigned int *elim, int nbElim, unsigned int last, unsigned int nbParms) {
  unsigned *perm = new_array(last + 1, "elimination_permutation_last");
  if (!perm) return nullptr;
  MallocOwner<unsigned[]> sorted(new_array(nbElim > 0 ? nbElim : 0, "elimination_permutation_last"));
  if (!sorted) {
    free(perm);
    return nullptr;
  }
  std::copy(elim, elim + std::max(nbElim, 0), sorted.get());
  std::sort(sorted.get(), sorted.get() + std::max(nbElim, 0));
  const unsigned nbVars = last - nbParms;
  unsigned kept = 0, moved = last - nbElim;
  int next = 0;
  for (unsigned x = 0; x < nbVars; x++) {
    // The sorted list lets one cursor walk the eliminated variables in step with x.
    if (next < nbElim && sorted[next] == x) {
      perm[x] = moved++;
      next++;
    } else {
      perm[x] = kept++;
    }
  }
  for (unsigned x = nbVars; x < last; x++) perm[x] = x - nbElim;
  perm[last] = last;
  return perm;
}

// perm must map 0..n-1 onto itself, otherwise q has gaps or out-of-range writes.
unsigned int *permutation_inverse(unsigned int *perm, unsigned int n) {
  unsigned *q = new_array(n, "permutation_inverse");
  if (q)
    for (unsigned x = 0; x < n; x++) q[perm[x]] = x;
  return q;
}

// Column 0 (the kind) stays in place, and column x + 1 moves to perm[x] + 1. A caller-supplied *Cp
// must match C's size. Each entry of C is read once and written into *Cp, so *Cp must be a
// different matrix from C.
void Constraints_permute(Matrix *C, unsigned int *perm, Matrix **Cp) {
  if (*Cp) {
    HEDRONA_ASSERT((*Cp)->NbRows == C->NbRows && (*Cp)->NbColumns == C->NbColumns,
                    "(*Cp)->NbRows == C->NbRows && (*Cp)->NbColumns==C->NbColumns",
                    "void Constraints_permute(Matrix *, unsigned int *, Matrix **)");
  } else if (!(*Cp = Matrix_Alloc(C->NbRows, C->NbColumns))) {
    return;
  }
  for (unsigned i = 0; i < C->NbRows; i++) {
    (*Cp)->p[i][0] = C->p[i][0];
    for (unsigned x = 0; x + 1 < C->NbColumns; x++) (*Cp)->p[i][perm[x] + 1] = C->p[i][x + 1];
  }
}

Matrix *Constraints_permuteCopy(Matrix *M, unsigned int *perm) {
  Matrix *Cp = nullptr;
  Constraints_permute(M, perm, &Cp);
  return Cp;
}

// Reindexes rows and columns by the same permutation: entry (i, j) moves to (perm[i], perm[j]).
Matrix *mtransformation_permute(Matrix *transf, unsigned int *permutation) {
  HEDRONA_ASSERT(transf->NbRows == transf->NbColumns, "transf->NbRows==transf->NbColumns",
                  "Matrix *mtransformation_permute(Matrix *, unsigned int *)");
  const unsigned n = transf->NbRows;
  Matrix *result = Matrix_Alloc(n, n);
  if (result)
    for (unsigned i = 0; i < n; i++)
      for (unsigned j = 0; j < n; j++) result->p[permutation[i]][permutation[j]] = transf->p[i][j];
  return result;
}
