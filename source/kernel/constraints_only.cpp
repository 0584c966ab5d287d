// Constraints without generators: equalities are eliminated, inequalities
// sorted and deduplicated, and pairs of opposite inequalities turned into
// equalities, until nothing changes. No redundancy beyond duplicates is
// removed; Polyhedron_Compute_Dual completes such a polyhedron later.
#include "constraints_only.h"
#include "invariants.h"

namespace hedrona_kernel {

namespace {

// Rows e.. in decreasing order under the key "larger magnitude at the first
// differing coefficient, the positive one at equal magnitudes"; of rows with
// equal coefficients only the one with the smallest constant (the tightest)
// stays. Selection sort, so that the order of the result is fixed.
void SortConstraints(Matrix *M, unsigned e) {
  const unsigned D = M->NbColumns;
  Value **p = M->p;
  for (unsigned r = e; r + 1 < M->NbRows; r++) {
    unsigned best = r;
    for (unsigned s = r + 1; s < M->NbRows;) {
      unsigned c = 1;
      while (c + 2 <= D && p[s][c] == p[best][c]) c++;
      if (c + 2 <= D) {
        Value as, ab;
        value_abs_checked(as, p[s][c]);
        value_abs_checked(ab, p[best][c]);
        if (as > ab || (as == ab && p[s][c] > 0)) best = s;
        s++;
        continue;
      }
      if (p[s][D - 1] < p[best][D - 1]) Vector_Exchange(p[s], p[best], D);
      M->NbRows--;
      if (s < M->NbRows) Vector_Exchange(p[s], p[M->NbRows], D);
    }
    if (best != r) Vector_Exchange(p[best], p[r], D);
  }
}

// Looks among the sorted inequalities for pairs a.x + c >= 0, -a.x - c >= 0
// (an implicit equality) and pairs whose constants leave no room (a
// contradiction, written as 0 = 1). True when the equalities must be
// eliminated again.
bool ImplicitEqualities(Matrix *M, unsigned e) {
  const unsigned D = M->NbColumns;
  Value **p = M->p;
  bool found = false;
  for (unsigned j = e; j < M->NbRows; j++) {
    unsigned c = 1;
    while (c + 2 <= D && p[j][c] == 0) c++;
    if (c + 2 > D) {
      // Only rows without coefficients remain from here on.
      if (p[j][D - 1] < 0) {
        p[j][0] = 0;
        return true;
      }
      break;
    }
    if (p[j][c] < 0) continue;
    for (unsigned k = j + 1; k < M->NbRows && p[k][c] != 0; k++) {
      if (p[k][c] > 0) continue;
      unsigned stop = c;
      for (; stop < D; stop++) {
        Value a = p[j][stop], b = p[k][stop];
        if (value_abs(a) != value_abs(b) || (a != 0 && a == b)) break;
      }
      if (stop == D) {
        p[j][0] = 0;
        p[k][0] = 0;
        found = true;
        break;
      }
      if (stop == D - 1) {
        Value t = value_add(p[j][D - 1], p[k][D - 1]);
        if (t < 0) {
          Vector_Set(p[j], 0, D - 1);
          p[j][D - 1] = 1;
          Vector_Set(p[k], 0, D - 1);
          p[k][D - 1] = 1;
          found = true;
          break;
        }
        if (t > 0 && found) break;
      }
    }
  }
  return found;
}

}  // namespace

Polyhedron *constraints_only_polyhedron(Matrix *M, bool integer) {
  const unsigned D = M->NbColumns;
  Value **p = M->p;
  for (;;) {
    // Equalities move to the front in the order met.
    unsigned e = 0;
    for (unsigned r = 0; r < M->NbRows; r++) {
      Value *row = p[r];
      if (row[0] != 0) continue;
      if (integer) {
        // Dividing an equality by the gcd of its coefficients is exact
        // unless that gcd does not divide the constant: then no integer
        // point satisfies it.
        Value constant = row[D - 1], g;
        if (Constraint_Reduce_Gcd(row, row, (int)D, &g) && value_mod(constant, g) != 0)
          return Empty_Polyhedron(D - 2);
      }
      if (First_Non_Zero(row + 1, (int)D - 2) == -1 && row[D - 1] != 0) return Empty_Polyhedron(D - 2);
      if (r != e) Vector_Exchange(p[r], p[e], D);
      e++;
    }
    const int rank = Gauss4(p, (int)e, (int)M->NbRows, (int)D - 1);
    if (rank < 0) return nullptr;
    if (integer)
      for (unsigned r = e; r < M->NbRows; r++) {
        Value g;
        Constraint_Reduce_Gcd(p[r], p[r], (int)D, &g);
      }
    SortConstraints(M, e);
    if (M->NbRows > e && ImplicitEqualities(M, e)) continue;

    // The zero rows rank..e-1 left by the elimination are dropped.
    const unsigned inequalities = M->NbRows - e;
    Polyhedron *P = Polyhedron_Alloc(D - 2, (unsigned)rank + inequalities, 0);
    if (!P) return nullptr;
    for (int i = 0; i < rank; i++) {
      Vector_Copy(p[i] + 1, P->Constraints[i] + 1, D - 1);
      P->Constraints[i][0] = 0;
    }
    for (unsigned i = 0; i < inequalities; i++) {
      Value *out = P->Constraints[(unsigned)rank + i];
      Vector_Copy(p[e + i] + 1, out + 1, D - 1);
      out[0] = 1;
    }
    P->NbEquations = (unsigned)rank;
    P->NbRays = 0;
    P->Rays = nullptr;
    P->flags |= POLY_CONSTRAINTS_ONLY;
    HEDRONA_CHECK_RESULT(P);
    return P;
  }
}

}  // namespace hedrona_kernel
