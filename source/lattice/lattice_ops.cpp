// Operations on affine integer lattices {A.z + t}: the empty lattice, tests,
// intersection, inclusion, equality, images, preimages, and the lattice
// basis of a polyhedron's affine hull.
//
// Intersections and preimages are integer linear systems over the
// coordinates and the lattice parameters; comparisons go through the
// canonical (homogeneous Hermite) form.
#include <cstdio>

#include "arith/exact.h"
#include "hedrona/domain.h"
#include "hedrona/lattice.h"

using hedrona::DomainOwner;
using hedrona::MatrixOwner;
using hedrona::VectorOwner;
using hedrona_internal::exact_neg;
using hedrona_internal::exact_sub;

namespace {

// A copy when L is already in Hermite form, else its Hermite form.
MatrixOwner normalized(const Lattice *L) {
  if (Lattice_InHermiteForm(L)) return MatrixOwner(Matrix_Duplicate(L));
  Matrix *H, *U;
  Lattice_HermiteForm(L, &H, &U);
  Matrix_Free(U);
  return MatrixOwner(H);
}

MatrixOwner hermite_form(const Lattice *L) {
  Matrix *H, *U;
  Lattice_HermiteForm(L, &H, &U);
  Matrix_Free(U);
  return MatrixOwner(H);
}

// The (e+1) x (e+1) lattice whose first e rows are the first e entries of
// the kernel's rows, with the solution's entries as translation.
Lattice *lattice_from_solutions(const Matrix *kernel, const Vector *solution, unsigned e) {
  Lattice *R = Matrix_Alloc(e + 1, e + 1);
  if (!R) return nullptr;
  const unsigned kept = kernel->NbColumns < e ? kernel->NbColumns : e;
  for (unsigned j = 0; j < e; j++) {
    if (j < kernel->NbRows) Vector_Copy(kernel->p[j], R->p[j], kept);
    R->p[j][e] = solution->p[j];
  }
  R->p[e][e] = 1;
  return R;
}

MatrixOwner inverse_of(const Matrix *M) {
  MatrixOwner copy(Matrix_Duplicate(M));
  MatrixOwner inverse(Matrix_Alloc(M->NbRows, M->NbColumns));
  if (!copy || !inverse) return nullptr;
  if (!Matrix_Inverse(copy.get(), inverse.get())) return nullptr;
  return inverse;
}

MatrixOwner product(const Matrix *A, const Matrix *B) {
  MatrixOwner C(Matrix_Alloc(A->NbRows, B->NbColumns));
  if (C) Matrix_Product(A, B, C.get());
  return C;
}

}  // namespace

Lattice *Lattice_NewEmpty(int n) {
  Lattice *L = Matrix_Alloc((unsigned)n, (unsigned)n);
  if (L && n > 0) L->p[n - 1][n - 1] = 1;
  return L;
}

int Lattice_IsEmpty(const Lattice *L) {
  const unsigned n = L->NbRows, m = L->NbColumns;
  if (n == 0 || m == 0) return 0;
  for (unsigned i = 0; i + 1 < n; i++)
    for (unsigned j = 0; j + 1 < m; j++)
      if (L->p[i][j] != 0) return 0;
  return L->p[n - 1][m - 1] == 1;
}

int Lattice_IsProper(const Lattice *L) {
  const unsigned n = L->NbRows;
  if (n == 0 || n != L->NbColumns) return 0;
  for (unsigned j = 0; j + 1 < n; j++)
    if (L->p[n - 1][j] != 0) return 0;
  return L->p[n - 1][n - 1] == 1;
}

int Lattice_IsLinear(const Lattice *L) {
  if (L->NbRows <= 1) return 1;
  const unsigned last = L->NbColumns - 1;
  for (unsigned i = 0; i + 1 < L->NbRows; i++)
    if (L->p[i][last] != 0) return 0;
  return 1;
}

int Lattice_SameTranslation(const Lattice *A, const Lattice *B) {
  if (B->NbRows < A->NbRows || A->NbColumns == 0 || B->NbColumns == 0) return 0;
  for (unsigned i = 0; i < A->NbRows; i++)
    if (A->p[i][A->NbColumns - 1] != B->p[i][B->NbColumns - 1]) return 0;
  return 1;
}

int Lattice_Equal(const Lattice *A, const Lattice *B) {
  if (B->NbRows < A->NbRows || B->NbColumns < A->NbColumns) return 0;
  MatrixOwner HA = hermite_form(A), HB = hermite_form(B);
  if (!HA || !HB) return 0;
  for (unsigned i = 0; i < A->NbRows; i++)
    for (unsigned j = 0; j < A->NbColumns; j++)
      if (HA->p[i][j] != HB->p[i][j]) return 0;
  return 1;
}

Lattice *LatticeIntersection(const Lattice *X, const Lattice *Y) {
  if (X->NbRows != X->NbColumns) {
    fprintf(stderr, "\nIn LatticeIntersection : The Input Matrix X is a not a well defined Lattice\n");
    return Lattice_NewEmpty((int)X->NbRows);
  }
  if (Y->NbRows != Y->NbColumns) {
    fprintf(stderr, "\nIn LatticeIntersection : The Input Matrix Y is a not a well defined Lattice\n");
    return Lattice_NewEmpty((int)X->NbRows);
  }
  if (X->NbRows != Y->NbRows) {
    fprintf(stderr, "\nIn LatticeIntersection : the input lattices X and Y are of incompatible dimensions\n");
    return Lattice_NewEmpty((int)X->NbRows);
  }
  const int n = (int)X->NbRows;
  MatrixOwner Xn = normalized(X), Yn = normalized(Y);
  if (!Xn || !Yn) return nullptr;
  if (Lattice_IsEmpty(Xn.get()) || Lattice_IsEmpty(Yn.get())) return Lattice_NewEmpty(n);

  // Unknowns x, a, b (d each): x = X(a) and x = Y(b).
  const unsigned d = (unsigned)n - 1;
  MatrixOwner E(Matrix_Alloc(2 * d + 1, 3 * d + 1));
  if (!E) return nullptr;
  for (unsigned j = 0; j < d; j++) {
    Value *rx = E->p[j], *ry = E->p[d + j];
    rx[j] = ry[j] = 1;
    for (unsigned i = 0; i < d; i++) {
      rx[d + i] = exact_neg(Xn->p[j][i], "LatticeIntersection");
      ry[2 * d + i] = exact_neg(Yn->p[j][i], "LatticeIntersection");
    }
    rx[3 * d] = exact_neg(Xn->p[j][d], "LatticeIntersection");
    ry[3 * d] = exact_neg(Yn->p[j][d], "LatticeIntersection");
  }
  E->p[2 * d][3 * d] = 1;

  Matrix *Kr;
  Vector *sr;
  int r = SolveIntegerSystem(E.get(), &Kr, &sr);
  MatrixOwner kernel(Kr);
  VectorOwner solution(sr);
  if (!kernel || !solution) return nullptr;
  if (r == -1) return Lattice_NewEmpty(n);

  // The x-coordinates of the solutions: the first d kernel vectors span them.
  MatrixOwner R(lattice_from_solutions(kernel.get(), solution.get(), d));
  if (!R) return nullptr;
  MatrixOwner H = hermite_form(R.get());
  if (!H) return nullptr;
  if (Lattice_IsEmpty(H.get())) return Lattice_NewEmpty(n);
  return H.release();
}

int Lattice_IsSubset(const Lattice *A, const Lattice *B) {
  MatrixOwner H = hermite_form(A);
  if (!H) return 0;
  MatrixOwner meet(LatticeIntersection(B, H.get()));
  return meet && Lattice_Equal(meet.get(), H.get());
}

Lattice *Lattice_Image(const Lattice *L, const Matrix *F) {
  if (F->NbRows != L->NbRows || F->NbColumns != L->NbRows) return Lattice_NewEmpty((int)L->NbRows);
  if (F->p[F->NbRows - 1][F->NbColumns - 1] == 1) return product(F, L).release();
  // A rational map: the image is the preimage under its inverse, which
  // Matrix_Inverse gives scaled to integers with the scale in the corner.
  MatrixOwner inverse = inverse_of(F);
  if (!inverse) return Lattice_NewEmpty((int)L->NbRows);
  return LatticePreimage(L, inverse.get());
}

Lattice *LatticePreimage(const Lattice *L, const Matrix *G) {
  const unsigned e = G->NbColumns - 1;
  if (G->NbRows != L->NbRows) {
    fprintf(stderr, "\nIn LatticePreimage: Incompatible types of Lattice and the function\n");
    return Lattice_NewEmpty((int)e + 1);
  }
  const unsigned d = L->NbRows - 1;
  const Value a = G->p[d][e];
  // Unknowns x (e) and y (d): G(x) = a.L(y).
  MatrixOwner E(Matrix_Alloc(d + 1, e + d + 1));
  if (!E) return nullptr;
  for (unsigned i = 0; i < d; i++) {
    Value *row = E->p[i];
    if (e > 0) Vector_Copy(G->p[i], row, e);
    for (unsigned j = 0; j < d; j++) {
      Value scaled;
      value_mul_checked(scaled, a, L->p[i][j]);
      row[e + j] = value_neg(scaled);
    }
    Value scaled;
    value_mul_checked(scaled, a, L->p[i][d]);
    row[e + d] = exact_sub(G->p[i][e], scaled, "LatticePreimage");
  }
  E->p[d][e + d] = 1;

  Matrix *Kr;
  Vector *sr;
  int r = SolveIntegerSystem(E.get(), &Kr, &sr);
  MatrixOwner kernel(Kr);
  VectorOwner solution(sr);
  if (!kernel || !solution) return nullptr;
  if (r == -1) return Lattice_NewEmpty((int)e + 1);
  return lattice_from_solutions(kernel.get(), solution.get(), e);
}

int FindHermiteBasisofDomain(Polyhedron *P, Matrix **B) {
  *B = nullptr;
  const unsigned d = P->Dimension;
  Polyhedron_Complete(P, POLY_NEED_GENERATORS);
  if (emptyQ(P)) {
    *B = Matrix_NewIdentity(d + 1);
    return -1;
  }

  // Vertices brought to the common denominator lambda; lines and rays as
  // they are.
  unsigned vertices = 0;
  Value lambda = 1;
  for (unsigned i = 0; i < P->NbRays; i++) {
    const Value *ray = P->Rays[i];
    if (ray[0] != 0 && ray[d + 1] != 0) {
      vertices++;
      Lcm3(lambda, ray[d + 1], &lambda);
    }
  }
  const unsigned directions = P->NbRays - vertices;
  MatrixOwner Vert(Matrix_Alloc(vertices, d)), Dir(Matrix_Alloc(directions, d));
  if (!Vert || !Dir) return -1;
  for (unsigned i = 0, v = 0, w = 0; i < P->NbRays; i++) {
    const Value *ray = P->Rays[i];
    if (ray[0] != 0 && ray[d + 1] != 0) {
      const Value scale = value_div(lambda, ray[d + 1]);
      for (unsigned j = 0; j < d; j++) value_mul_checked(Vert->p[v][j], ray[j + 1], scale);
      v++;
    } else {
      if (d > 0) Vector_Copy(ray + 1, Dir->p[w], d);
      w++;
    }
  }

  // The directions of the affine hull: differences from the first vertex,
  // then the lines and rays.
  const unsigned differences = vertices > 0 ? vertices - 1 : 0;
  MatrixOwner F(Matrix_Alloc(differences + directions, d));
  if (!F) return -1;
  for (unsigned k = 1; k < vertices; k++)
    for (unsigned j = 0; j < d; j++)
      F->p[k - 1][j] = exact_sub(Vert->p[0][j], Vert->p[k][j], "FindHermiteBasisofDomain");
  for (unsigned k = 0; k < directions && d > 0; k++) Vector_Copy(Dir->p[k], F->p[differences + k], d);

  Matrix *Bbr;
  const int r = Matrix_RowSpaceBasis(F.get(), &Bbr);
  MatrixOwner Bb(Bbr);
  if (!Bb) return -1;
  MatrixOwner Hh(Matrix_ResizeSquare(Bb.get(), (int)d + 1));
  if (!Hh) return -1;
  MatrixOwner Hinv = inverse_of(Hh.get());
  if (!Hinv) return -1;

  // In the new coordinates the hull's directions are the first r axes; P's
  // equalities there fix the others.
  DomainOwner image(DomainImage(P, Hinv.get(), 200));
  if (!image) return -1;
  MatrixOwner u(Matrix_Alloc(d + 1, d + 1));
  if (!u) return -1;
  for (unsigned i = 0; i < (unsigned)r; i++) u->p[i][i] = 1;
  unsigned row = (unsigned)r;
  for (unsigned i = 0; i < image->NbConstraints && row < d; i++)
    if (image->Constraints[i][0] == 0) Vector_Copy(image->Constraints[i] + 1, u->p[row++], d + 1);
  u->p[d][d] = 1;
  image.reset();

  MatrixOwner uinv = inverse_of(u.get());
  if (!uinv) return -1;
  *B = product(Hh.get(), uinv.get()).release();
  return r;
}
