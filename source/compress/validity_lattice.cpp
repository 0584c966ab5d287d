// Integer solutions of equalities and the lattice of parameter values for
// which a parametric system of equalities has integer solutions. Everything
// is read off column Hermite forms (unimodular column operations).
#include "hedrona/compress.h"
#include "hedrona/lattice.h"
#include "arith/report.h"
#include "arith/assertion.h"

using namespace hedrona;

namespace {

// The caller reads a null output as "no result".
void release_output(Matrix **out) {
  if (*out) Matrix_Free(*out);
  *out = nullptr;
}

MatrixOwner sub_matrix(Matrix *M, unsigned sr, unsigned sc, unsigned er, unsigned ec) {
  Matrix *sub = nullptr;
  Matrix_subMatrix(M, sr, sc, er, ec, &sub);
  return MatrixOwner(sub);
}

// Index after the last non-zero column of a column Hermite form: its rank,
// since its non-zero columns come first.
unsigned column_rank(const Matrix *H) {
  // Scans from the right past all-zero columns. Example: columns nonzero, nonzero, zero give 2.
  unsigned e = H->NbColumns;
  for (; e > 0; e--) {
    bool zero = true;
    for (unsigned i = 0; i < H->NbRows && zero; i++) zero = H->p[i][e - 1] == 0;
    if (!zero) break;
  }
  return e;
}

}  // namespace

void Equalities_integerSolution(Matrix *Eqs, Matrix **I) {
  static const char fn[] = "Equalities_integerSolution";
  if (!Eqs) {
    release_output(I);
    return;
  }
  const unsigned r = Eqs->NbRows;
  const unsigned m = Eqs->NbColumns >= 2 ? Eqs->NbColumns - 2 : 0;
  // Each equality needs an unknown of its own: with r > m the Hermite block used below could not
  // be r by r.
  if (Eqs->NbColumns < 2 || r > m) {
    errormsg1(fn, "baddim", "more equalities than unknowns");
    release_output(I);
    return;
  }
  MatrixOwner y(Matrix_Alloc(m, 1)), solution;
  if (!y) return;
  if (r == 0) {
    // No equality: the origin solves the empty system.
    solution = std::move(y);
  } else {
    // A.U = H with H lower triangular: A.x = -c becomes H1.y1 = -c on the
    // first r coordinates of y = U^-1.x, the others free (taken 0).
    MatrixOwner A = sub_matrix(Eqs, 0, 1, r, m + 1);
    if (!A) return;
    Matrix *h = nullptr, *u = nullptr;
    DomLeftHermite(A.get(), &h, nullptr, &u);
    MatrixOwner H(h), U(u);
    if (!H || !U) return;
    MatrixOwner H1 = sub_matrix(H.get(), 0, 0, r, r), c = sub_matrix(Eqs, 0, m + 1, r, m + 2);
    MatrixOwner inverse(Matrix_Alloc(r, r + 1)), y1(Matrix_Alloc(r, 1));
    if (!H1 || !c || !inverse || !y1) return;
    Matrix_negate(c.get());
    // A singular H1 means the equalities are dependent. The inverse comes back as numerator rows
    // with each row's denominator in column r.
    if (!MatInverse(H1.get(), inverse.get())) {
      errormsg1(fn, "baddim", "dependent equalities");
      release_output(I);
      return;
    }
    MatrixOwner numerators = sub_matrix(inverse.get(), 0, 0, r, r);
    if (!numerators) return;
    Matrix_Product(numerators.get(), c.get(), y1.get());
    for (unsigned i = 0; i < r; i++) {
      const Value den = inverse->p[i][r];
      if (value_mod(y1->p[i][0], den) != 0) {
        release_output(I);
        return;
      }
      y->p[i][0] = value_div(y1->p[i][0], den);
    }
    solution.reset(Matrix_Alloc(m, 1));
    if (!solution) return;
    // Maps y back through U to the original unknowns: x = U.y.
    Matrix_Product(U.get(), y.get(), solution.get());
  }
  if (!*I) {
    *I = solution.release();
    return;
  }
  HEDRONA_ASSERT((*I)->NbRows >= m && (*I)->NbColumns >= 1, "(*I)->NbRows>=Eqs->NbColumns-2 && (*I)->NbColumns>=1",
                  "void Equalities_integerSolution(Matrix *, Matrix **)");
  for (unsigned i = 0; i < m; i++) (*I)->p[i][0] = solution->p[i][0];
}

void linearInter(Matrix *A, Matrix *B, Matrix **I, Matrix **Lb) {
  const unsigned rk = A->NbRows;
  HEDRONA_ASSERT(B->NbRows == rk, "B->NbRows==rk", "void linearInter(Matrix *, Matrix *, Matrix **, Matrix **)");
  const unsigned a = A->NbColumns, b = B->NbColumns, r = rk, width = a + b + r;
  MatrixOwner M(Matrix_Alloc(2 * r, width));
  if (!M) return;
  for (unsigned i = 0; i < r; i++) {
    if (a) Vector_Copy(A->p[i], M->p[i], a);
    if (b) Vector_Copy(B->p[i], M->p[r + i] + a, b);
    M->p[i][a + b + i] = 1;
    M->p[r + i][a + b + i] = 1;
  }
  Matrix *h = nullptr, *u = nullptr;
  DomLeftHermite(M.get(), &h, nullptr, &u);
  MatrixOwner H(h), U(u);
  if (!H || !U) return;
  // The columns of U beyond the rank span the kernel; reading the rank off
  // the zero columns (rather than the last row) stays right when the
  // equalities are dependent.
  const unsigned e = column_rank(H.get());
  // Rows a+b.. of U hold the z coordinates, and columns e.. span the kernel.
  Matrix_subMatrix(U.get(), a + b, e, a + b + r, width, I);
  Matrix_subMatrix(U.get(), a, e, a + b, width, Lb);
}

// Columns are kind, nbVars variables, b parameters and the constant. The output is a (b+1)-square
// affine lattice of parameter values admitting an integer solution. Its linear part is the Hermite
// form of Lb, its translation is the parameter part of one integer solution, and its last row is
// [0 ... 0 1].
void Equalities_validityLattice(Matrix *Eqs, int nbVars, Matrix **vl) {
  static const char fn[] = "Equalities_validityLattice";
  if (nbVars < 0 || (unsigned)nbVars + 2 > Eqs->NbColumns) {
    errormsg1(fn, "baddim", "more variables than columns");
    release_output(vl);
    return;
  }
  const unsigned nv = (unsigned)nbVars, b = Eqs->NbColumns - nv - 2, r = Eqs->NbRows;
  Matrix *s = nullptr;
  Equalities_integerSolution(Eqs, &s);
  MatrixOwner solution(s);
  // Without any integer solution there is no lattice, and *vl is null.
  if (!solution) {
    release_output(vl);
    return;
  }
  // With no parameters, the lattice is the 1-by-1 identity.
  if (b == 0) {
    if (!*vl) {
      if (!(*vl = Matrix_Alloc(1, 1))) return;
    } else {
      HEDRONA_ASSERT((*vl)->NbRows >= 1 && (*vl)->NbColumns >= 1, "(*vl)->NbRows>=1 && (*vl)->NbColumns>=1",
                      "void Equalities_validityLattice(Matrix *, int, Matrix **)");
    }
    (*vl)->p[0][0] = 1;
    return;
  }
  MatrixOwner A = sub_matrix(Eqs, 0, 1, r, nv + 1), B = sub_matrix(Eqs, 0, nv + 1, r, Eqs->NbColumns - 1);
  if (!A || !B) return;
  Matrix *i = nullptr, *lb = nullptr;
  linearInter(A.get(), B.get(), &i, &lb);
  MatrixOwner Inter(i), Lb(lb);
  if (!Inter || !Lb) return;
  Matrix *h = nullptr;
  DomLeftHermite(Lb.get(), &h, nullptr, nullptr);
  MatrixOwner H2(h);
  if (!H2) return;
  // Parameters tied together by the equalities leave a lattice of lower
  // rank, which has no square basis to return.
  bool full_rank = H2->NbColumns >= b;
  // A full-rank lower-triangular Hermite basis has a non-zero entry all along its diagonal.
  for (unsigned k = 0; k < b && full_rank; k++) full_rank = H2->p[k][k] != 0;
  if (!full_rank) {
    errormsg1(fn, "baddim", "more independent equalities than variables");
    release_output(vl);
    return;
  }
  if (!*vl) {
    if (!(*vl = Matrix_Alloc(b + 1, b + 1))) return;
  } else {
    HEDRONA_ASSERT((*vl)->NbRows >= b + 1 && (*vl)->NbColumns >= b + 1,
                    "(*vl)->NbRows>=b+1 && (*vl)->NbColumns>=b+1",
                    "void Equalities_validityLattice(Matrix *, int, Matrix **)");
  }
  Matrix *L = *vl;
  for (unsigned k = 0; k < b; k++) {
    for (unsigned j = 0; j < b; j++) L->p[k][j] = H2->p[k][j];
    // The translation is the solution's coordinates nv..nv+b-1, which are the parameters.
    L->p[k][b] = solution->p[nv + k][0];
    L->p[b][k] = 0;
  }
  L->p[b][b] = 1;
}

Matrix *Equalities_validityLattice_alloc(Matrix *Eqs, unsigned int nbParms) {
  Matrix *vl = nullptr;
  // The number of variables is the width minus the parameters and the two kind and constant
  // columns.
  Equalities_validityLattice(Eqs, (int)Eqs->NbColumns - (int)nbParms - 2, &vl);
  return vl;
}

void Lattice_extractSubLattice(Matrix *lat, unsigned int k, Matrix **subLat) {
  static const char prototype[] = "void Lattice_extractSubLattice(Matrix *, unsigned int, Matrix **)";
  // When the lattice has exactly k dimensions plus the affine row, the whole matrix is copied.
  if (lat->NbRows == k + 1) {
    if (*subLat) {
      HEDRONA_ASSERT((*subLat)->NbRows >= lat->NbRows && (*subLat)->NbColumns >= lat->NbColumns,
                      "(*subLat)->NbRows>=lat->NbRows && (*subLat)->NbColumns>=lat->NbColumns", prototype);
      Matrix_copySubMatrix(lat, 0, 0, lat->NbRows, lat->NbColumns, *subLat, 0, 0);
    } else {
      *subLat = Matrix_Duplicate(lat);
    }
    return;
  }
  HEDRONA_ASSERT(k + 1 < lat->NbRows, "k<lat->NbRows-1", prototype);
  MatrixOwner linear = sub_matrix(lat, 0, 0, lat->NbRows, lat->NbColumns - 1);
  if (!linear) return;
  Matrix *h = nullptr;
  DomLeftHermite(linear.get(), &h, nullptr, nullptr);
  MatrixOwner H(h);
  if (!H) return;
  if (!*subLat) {
    if (!(*subLat = Matrix_Alloc(k + 1, k + 1))) return;
  } else {
    HEDRONA_ASSERT((*subLat)->NbRows >= k + 1 && (*subLat)->NbColumns >= k + 1,
                    "(*subLat)->NbRows>=k+1 && (*subLat)->NbColumns>=k+1", prototype);
  }
  Matrix *S = *subLat;
  // The first k rows of the Hermite form of the linear part become the basis, and the translation
  // keeps its first k entries.
  for (unsigned i = 0; i < k; i++) {
    for (unsigned j = 0; j < k; j++) S->p[i][j] = H->p[i][j];
    S->p[i][k] = lat->p[i][lat->NbColumns - 1];
    S->p[k][i] = 0;
  }
  S->p[k][k] = 1;
}

// Adds r auxiliary integer variables y, one per row, placed before the b parameters. Example: r =
// b = 1, M = [1], c = [0] and d = [3] give 3y + p = 0, so the valid p are the multiples of 3.
void congruences_validityLattice(Matrix *M, Matrix *c, Matrix *d, Matrix **vl) {
  const unsigned r = M->NbRows, b = M->NbColumns;
  // M.p + c = 0 (mod d) row by row: d_i.y_i + M_i.p + c_i = 0 for integers y.
  MatrixOwner Eqs(Matrix_Alloc(r, r + b + 2));
  if (!Eqs) return;
  for (unsigned i = 0; i < r; i++) {
    Eqs->p[i][1 + i] = d->p[i][0];
    for (unsigned j = 0; j < b; j++) Eqs->p[i][1 + r + j] = M->p[i][j];
    Eqs->p[i][r + b + 1] = c->p[i][0];
  }
  Equalities_validityLattice(Eqs.get(), (int)r, vl);
}

// Same as congruences_validityLattice, but the lattice is always freshly allocated and is null
// when none exists.
Matrix *congruences_validityLattice_alloc(Matrix *M, Matrix *c, Matrix *d) {
  Matrix *vl = nullptr;
  congruences_validityLattice(M, c, d, &vl);
  return vl;
}

Matrix *Congruence_periods(Matrix *M, Matrix *d) {
  const unsigned b = M->NbColumns;
  Matrix *periods = Matrix_Alloc(b, b);
  if (!periods) return nullptr;
  // The period of parameter j is the lcm over all rows of d_i / gcd(d_i, M_ij). Example: d = 6 and
  // M = 4 give a gcd of 2 and a period of 3, since adding 3 to p changes 4p by 12, which is 0 mod
  // 6.
  for (unsigned j = 0; j < b; j++) {
    Value l = 1;
    for (unsigned i = 0; i < M->NbRows; i++) {
      Value g;
      Gcd(d->p[i][0], M->p[i][j], &g);
      Lcm3(l, value_div(d->p[i][0], g), &l);
    }
    periods->p[j][j] = l;
  }
  return periods;
}
