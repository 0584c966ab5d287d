// Identities, block copies, splitting constraint matrices and eliminating
// variables with equalities: the matrix services under parameter compression.
#include "hedrona/compress.h"
#include "hedrona/lattice.h"
#include "arith/report.h"
#include "arith/assertion.h"

using namespace hedrona;

Matrix *Identity_Matrix(unsigned int dim) { return Matrix_NewIdentity(dim); }

void Matrix_identity(unsigned int dim, Matrix **I) {
  if (!*I) {
    *I = Identity_Matrix(dim);
    return;
  }
  HEDRONA_ASSERT((*I)->NbRows >= dim && (*I)->NbColumns >= dim, "(*I)->NbRows>=dim && (*I)->NbColumns>=dim",
                  "void Matrix_identity(unsigned int, Matrix **)");
  for (unsigned i = 0; i < dim; i++)
    for (unsigned j = 0; j < dim; j++) (*I)->p[i][j] = i == j ? 1 : 0;
}

// Copies rows sr..er-1 and columns sc..ec-1. Example: sr = 1 and er = 3 give 2 rows. If *sub is
// null, it is allocated to exactly that size. If allocation fails, *sub stays null and nothing is
// copied.
void Matrix_subMatrix(Matrix *M, unsigned int sr, unsigned int sc, unsigned int er, unsigned int ec, Matrix **sub) {
  static const char prototype[] =
      "void Matrix_subMatrix(Matrix *, unsigned int, unsigned int, unsigned int, unsigned int, Matrix **)";
  HEDRONA_ASSERT(er <= M->NbRows && ec <= M->NbColumns, "er<=M->NbRows && ec<=M->NbColumns", prototype);
  // A reversed range is an empty block, not a wrapped-around huge one.
  const unsigned rows = er > sr ? er - sr : 0, columns = ec > sc ? ec - sc : 0;
  if (!*sub) {
    *sub = Matrix_Alloc(rows, columns);
    if (!*sub) return;
  } else {
    HEDRONA_ASSERT((*sub)->NbRows >= rows && (*sub)->NbColumns >= columns,
                    "(*sub)->NbRows>=er-sr && (*sub)->NbColumns>=ec-sc", prototype);
  }
  if (columns == 0) return;
  for (unsigned i = 0; i < rows; i++) Vector_Copy(M->p[sr + i] + sc, (*sub)->p[i], columns);
}

// A null *Cl receives a full duplicate. An existing one must be at least as large, and only its
// top-left block is overwritten.
void Matrix_clone(Matrix *M, Matrix **Cl) {
  if (!*Cl) {
    *Cl = Matrix_Duplicate(M);
    return;
  }
  HEDRONA_ASSERT((*Cl)->NbRows >= M->NbRows && (*Cl)->NbColumns >= M->NbColumns,
                  "(*Cl)->NbRows>=M->NbRows && (*Cl)->NbColumns>=M->NbColumns",
                  "void Matrix_clone(Matrix *, Matrix **)");
  if (M->NbColumns == 0) return;
  for (unsigned i = 0; i < M->NbRows; i++) Vector_Copy(M->p[i], (*Cl)->p[i], M->NbColumns);
}

// No bounds are checked, so both blocks must lie inside their matrices.
void Matrix_copySubMatrix(Matrix *M1, unsigned int sr1, unsigned int sc1, unsigned int nbR, unsigned int nbC,
                          Matrix *M2, unsigned int sr2, unsigned int sc2) {
  if (nbC == 0) return;
  for (unsigned i = 0; i < nbR; i++) Vector_Copy(M1->p[sr1 + i] + sc1, M2->p[sr2 + i] + sc2, nbC);
}

void Matrix_negate(Matrix *M) {
  if (M->NbColumns == 0) return;
  for (unsigned i = 0; i < M->NbRows; i++) Vector_Negate(M->p[i], M->p[i], M->NbColumns);
}

// A row whose column 0 is 0 is an equality, and every other row is an inequality. Both groups keep
// their original order. If either allocation fails, both outputs stay null.
void split_constraints(Matrix *M, Matrix **Eqs, Matrix **Ineqs) {
  *Eqs = *Ineqs = nullptr;
  unsigned nbEqs = 0;
  for (unsigned i = 0; i < M->NbRows; i++)
    if (M->p[i][0] == 0) nbEqs++;
  MatrixOwner eqs(Matrix_Alloc(nbEqs, M->NbColumns)), ineqs(Matrix_Alloc(M->NbRows - nbEqs, M->NbColumns));
  if (!eqs || !ineqs) return;
  unsigned e = 0, q = 0;
  for (unsigned i = 0; i < M->NbRows; i++) {
    Matrix *to = M->p[i][0] == 0 ? eqs.get() : ineqs.get();
    unsigned &row = M->p[i][0] == 0 ? e : q;
    Vector_Copy(M->p[i], to->p[row++], M->NbColumns);
  }
  *Eqs = eqs.release();
  *Ineqs = ineqs.release();
}

// Cancels the coefficient of variable var, in column var+1, from row vrow of V, using row erow of
// E. The new row is |mv|·v + f·eq, with L = lcm(e,a), mv = L/a and me = L/e. Example: e = 2 and a
// = 3 give L = 6, mv = 2 and f = -3, so 3·2 + (-3)·2 = 0. With a = -3, f becomes 3 and scale stays
// 2. e must be nonzero.
void eliminate_var_with_constr(Matrix *E, unsigned int erow, Matrix *V, unsigned int vrow, unsigned int var) {
  static const char fn[] = "eliminate_var_with_constr";
  const Value a = V->p[vrow][var + 1];
  if (a == 0) return;
  const Value e = E->p[erow][var + 1];
  Value L;
  Lcm3(e, a, &L);
  const Value mv = value_div(L, a), me = value_div(L, e);
  // The victim row only ever gets the positive factor |mv|; the equality
  // takes the sign that cancels the variable.
  const Value f = mv > 0 ? value_neg(me) : me;
  // Scaling the victim only by a positive factor keeps an inequality pointing the same way.
  const Value scale = value_abs(mv);
  Value *v = V->p[vrow];
  const Value *eq = E->p[erow];
  for (unsigned i = 1; i < V->NbColumns; i++)
    v[i] = value_add(value_mul_checked_at(v[i], scale, fn, __FILE__, __LINE__),
                     value_mul_checked_at(eq[i], f, fn, __FILE__, __LINE__));
}

// For each of the first k variables, it picks an unused equality with a nonzero coefficient and
// cancels that variable from every later equality and from every inequality. The used equalities
// are left in triangular form. It returns 0 as soon as some variable has no such equality.
int Constraints_eliminateFirstVars(Matrix *Eqs, Matrix *Ineqs) {
  const unsigned k = Eqs->NbRows;
  // Column 0 marks the pivot rows already used (2) while the elimination
  // runs; it is an equality kind again on every way out.
  auto restore_kinds = [Eqs] {
    for (unsigned r = 0; r < Eqs->NbRows; r++) Eqs->p[r][0] = 0;
  };
  for (unsigned i = 0; i < k; i++) {
    unsigned j = 0;
    while (j < k && (Eqs->p[j][i + 1] == 0 || Eqs->p[j][0] == 2)) j++;
    if (j == k) {
      restore_kinds();
      return 0;
    }
    for (unsigned r = j + 1; r < k; r++) eliminate_var_with_constr(Eqs, j, Eqs, r, i);
    for (unsigned r = 0; r < Ineqs->NbRows; r++) eliminate_var_with_constr(Eqs, j, Ineqs, r, i);
    Eqs->p[j][0] = 2;
  }
  restore_kinds();
  return 1;
}

// Replaces the last q columns of each row by that row segment times compression. Example: with q =
// 2, the segment (a,b) and compression [[1,0],[2,3]] give (a+2b, 3b). Every output entry reads all
// q inputs, so the product goes to a scratch row before being copied back.
void mpolyhedron_compress_last_vars(Matrix *M, Matrix *compression) {
  HEDRONA_ASSERT(compression->NbRows == compression->NbColumns, "compression->NbRows==compression->NbColumns",
                  "void mpolyhedron_compress_last_vars(Matrix *, Matrix *)");
  const unsigned q = compression->NbRows;
  if (q > M->NbColumns) {
    errormsg1("mpolyhedron_compress_last_vars", "diffdim", "compression wider than the constraint rows");
    return;
  }
  if (q == 0) return;
  MatrixOwner segment(Matrix_Alloc(1, M->NbColumns));
  if (!segment) {
    out_of_memory("mpolyhedron_compress_last_vars");
    return;
  }
  Value *s = segment->p[0];
  const unsigned first = M->NbColumns - q;
  for (unsigned i = 0; i < M->NbRows; i++) {
    Value *row = M->p[i] + first;
    for (unsigned j = 0; j < q; j++) {
      Value sum = 0;
      for (unsigned r = 0; r < q; r++) sum = value_addmul(sum, row[r], compression->p[r][j]);
      s[j] = sum;
    }
    Vector_Copy(s, row, q);
  }
}
