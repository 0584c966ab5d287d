// Parametric vertices: the m-faces of a polyhedron over variables and
// parameters whose projection on parameter space is full-dimensional, each
// giving a vertex as an affine function of the parameters and its validity
// domain.
#include <cstdlib>
#include <cstring>

#include "arith/protect.h"
#include "arith/report.h"
#include "kernel/holders.h"
#include "kernel/rows.h"
#include "scan_state.h"

using namespace hedrona_parametric;
using hedrona_kernel::first_row;

namespace {

// Row k, bit j: ray j saturates constraint k. The opposite sense of the
// kernel's matrices, and transposed: the scan intersects rows of constraints.
SatMatrix *Poly2Sat(Polyhedron *P, int words) {
  // One row per constraint and words bit-words per row; each row is zeroed before its bits are
  // set.
  SatMatrix *Sat = SMAlloc((int)P->NbConstraints, words);
  if (!Sat) return nullptr;
  SatMatrixOwner owner(Sat);
  const unsigned width = P->Dimension + 1;
  for (unsigned k = 0; k < P->NbConstraints; k++) {
    unsigned *row = Sat->p[k];
    for (int w = 0; w < words; w++) row[w] = 0;
    const Value *c = P->Constraints[k];
    for (unsigned j = 0; j < P->NbRays; j++) {
      const Value *r = P->Rays[j];
      Value s = 0;
      // The dot product runs over columns 1 to Dimension+1, the coefficients and the constant,
      // skipping the kind in column 0; a sum of zero means the ray lies on the constraint's
      // hyperplane.
      for (unsigned i = 1; i <= width; i++) {
        Value t;
        value_mul_checked(t, c[i], r[i]);
        s = value_add(s, t);
      }
      if (s == 0) row[hedrona_kernel::sat_word(j)] |= hedrona_kernel::sat_bit(j);
    }
  }
  return owner.release();
}

// Bit-vector words for k elements.
int vector_words(int k) { return k <= 1 ? 1 : (k - 1) / 32 + 1; }

Param_Polyhedron *new_param_polyhedron() {
  // calloc starts every pointer and count at zero, so later steps only fill in what they build.
  Param_Polyhedron *PP = static_cast<Param_Polyhedron *>(calloc(1, sizeof(Param_Polyhedron)));
  if (!PP) out_of_memory("Find_m_faces");
  return PP;
}

// Constraint rows of P restricted to their kind and the columns from..from+count-1.
Matrix *restricted_rows(Polyhedron *P, unsigned nrows, unsigned from, unsigned count) {
  // Column 0 keeps each row's kind and the count columns starting at index from follow it;
  // Find_m_faces passes from = n+1 and count = m+1, the parameter coefficients and the constant.
  Matrix *M = Matrix_Alloc(nrows, count + 1);
  if (!M) return nullptr;
  for (unsigned k = 0; k < nrows; k++) {
    M->p[k][0] = P->Constraints[k][0];
    Vector_Copy(P->Constraints[k] + from, M->p[k] + 1, count);
  }
  return M;
}

// Lines and rays (last entry 0) of the cone {x : A x >= 0} of P's variable
// coefficients; *lines receives its number of lines.
Matrix *recession_rays(Polyhedron *P, int n, unsigned ws, unsigned *lines) {
  // Copying only the kind and the n variable coefficients, and nothing of the parameter or
  // constant columns, builds the cone named in the comment above.
  MatrixOwner M(Matrix_Alloc(P->NbConstraints, (unsigned)n + 2));
  if (!M) return nullptr;
  for (unsigned k = 0; k < P->NbConstraints; k++) {
    M->p[k][0] = P->Constraints[k][0];
    Vector_Copy(P->Constraints[k] + 1, M->p[k] + 1, (unsigned)n);
  }
  PolyhedronOwner cone(Constraints2Polyhedron(M.get(), ws));
  if (!cone) return nullptr;
  unsigned count = 0;
  // Rows whose last entry is 0 are the cone's rays and lines; the first pass counts them and the
  // second copies them.
  for (unsigned j = 0; j < cone->NbRays; j++)
    if (cone->Rays[j][n + 1] == 0) count++;
  Matrix *R = Matrix_Alloc(count, (unsigned)n + 2);
  if (!R) return nullptr;
  count = 0;
  for (unsigned j = 0; j < cone->NbRays; j++)
    if (cone->Rays[j][n + 1] == 0) Vector_Copy(cone->Rays[j], R->p[count++], (unsigned)n + 2);
  *lines = cone->NbLines;
  return R;
}

// Releases the scan's working state on every way out of Find_m_faces.
struct ScanSession {
  ScanState &S;
  // Holding a session inside PROTECT runs release_scan on each early return as well as on normal
  // exit, while context_eqs survives it.
  ~ScanSession() { S.release_scan(); }
};

}  // namespace

unsigned *int_array2bit_vector(const int *array, int count) {
  // Bit i is set where array[i] is nonzero; calloc zeroes the unused bits, and a count of 0 or 1
  // still gets one word.
  const int words = vector_words(count);
  unsigned *bv = static_cast<unsigned *>(calloc((size_t)words, sizeof(unsigned)));
  if (!bv) {
    out_of_memory("int_array2bit_vector");
    return nullptr;
  }
  for (int i = 0; i < count; i++)
    if (array[i] != 0) bv[hedrona_kernel::sat_word((unsigned)i)] |= hedrona_kernel::sat_bit((unsigned)i);
  return bv;
}

Param_Polyhedron *Param_Polyhedron_Constant(Polyhedron *P, Matrix *rays) {
  // rays is owned from the start, so every early return frees it; it passes to the result only at
  // the end.
  MatrixOwner ray_owner(rays);
  ParamPolyhedronOwner PP(new_param_polyhedron());
  if (!PP) return nullptr;
  Polyhedron_Complete(P, POLY_NEED_FACETS);
  Polyhedron_Complete(P, POLY_NEED_VERTICES);
  const unsigned d = P->Dimension;
  for (unsigned j = 0; j < P->NbRays; j++) {
    const Value *r = P->Rays[j];
    // Only rows with first entry 1 and a nonzero last entry are taken; that last entry becomes the
    // denominator column of each coordinate.
    if (r[0] != 1 || r[d + 1] == 0) continue;
    Param_Vertex *V = static_cast<Param_Vertex *>(calloc(1, sizeof(Param_Vertex)));
    if (!V) {
      out_of_memory("Param_Polyhedron_Constant");
      return nullptr;
    }
    // Prepending leaves the vertices in the reverse order of P's rows.
    V->next = PP->vertices;
    PP->vertices = V;
    V->coords = Matrix_Alloc(d, 2);
    V->domain = Matrix_Alloc(1, 2);
    if (!V->coords || !V->domain) return nullptr;
    for (unsigned i = 0; i < d; i++) {
      V->coords->p[i][0] = r[i + 1];
      V->coords->p[i][1] = r[d + 1];
    }
    // The domain row [1, 1] reads 1 >= 0 over no parameters, so it holds everywhere.
    V->domain->p[0][0] = 1;
    V->domain->p[0][1] = 1;
    PP->vertex_count++;
  }
  Param_Chamber *ch = static_cast<Param_Chamber *>(calloc(1, sizeof(Param_Chamber)));
  if (!ch) {
    out_of_memory("Param_Polyhedron_Constant");
    return nullptr;
  }
  PP->chambers = ch;
  const int words = vector_words((int)P->NbRays);
  ch->vertex_set = static_cast<unsigned *>(malloc((size_t)words * sizeof(unsigned)));
  if (!ch->vertex_set) {
    out_of_memory("Param_Polyhedron_Constant");
    return nullptr;
  }
  // Setting every byte puts every vertex in the single chamber, whose domain is the
  // zero-dimensional universe.
  memset(ch->vertex_set, 0xFF, (size_t)words * sizeof(unsigned));
  ch->domain = Universe_Polyhedron(0);
  PP->constraints = Polyhedron2Constraints(P);
  // On any failure here, PP's owner releases what was built so far.
  if (!ch->domain || !PP->constraints) return nullptr;
  PP->rays = ray_owner.release();
  return PP.release();
}

Polyhedron *PDomain_AddEqualities(Polyhedron *D) {
  ScanState &S = scan_state();
  // Without stored equalities, D is returned as it came, neither owned nor changed.
  if (!S.context_eqs) return D;
  Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    DomainOwner owned(D);
    // D is consumed: a null or empty D yields a copy of the equalities alone.
    if (!D || emptyQ(D)) {
      result = Polyhedron_Copy(S.context_eqs.get());
      if (!result) out_of_memory("PDomain_AddEqualities");
      return result;
    }
    Polyhedron **tail = &result;
    for (Polyhedron *p = D; p; p = p->next) {
      // Each member is intersected with the equalities on its own, and tail keeps the results in
      // D's order.
      Polyhedron *R = AddConstraints(first_row(p->Constraints, p->NbConstraints), p->NbConstraints,
                                     S.context_eqs.get(), S.workspace);
      // A missing member would pass for a smaller domain: fail instead.
      if (!R) {
        Domain_Free(result);
        result = nullptr;
        return nullptr;
      }
      *tail = R;
      tail = &R->next;
    }
  } ON_UNWIND {
    Domain_Free(result);
    RETHROW();
  } END_PROTECT
  return result;
}

Param_Polyhedron *Find_m_faces(Polyhedron **Pp, Polyhedron *C, int keep, int RayWorkspace, Polyhedron **CEq,
                               Matrix **CT) {
  ScanState &S = scan_state();
  // Equalities left from an earlier call are dropped first; *CT is nulled when given, and *CEq
  // only along with it.
  S.context_eqs.reset();
  if (CT) {
    *CT = nullptr;
    if (CEq) *CEq = nullptr;
  }
  if (!C || !Pp || !*Pp) return nullptr;
  Polyhedron *P = *Pp;
  const unsigned ws = (unsigned)RayWorkspace;
  int m = (int)C->Dimension;
  // P's columns hold the n variables first, then C's m parameters.
  const int n = (int)P->Dimension - m;
  if (n < 0) {
    fprintf(stderr, "Find_m_faces: ?%d parameters of a %d-polyhedron !\n", m, n);
    return nullptr;
  }
  // With no parameters every vertex is a constant point, taken from P's own vertices with an empty
  // ray matrix.
  if (m == 0) {
    Matrix *none = Matrix_Alloc(0, 2);
    if (!none) return nullptr;
    return Param_Polyhedron_Constant(P, none);
  }
  Param_Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    ScanSession session{S};
    S.workspace = ws;
    const int d = n + m;

    DomainOwner P1;
    {
      // C is lifted to d dimensions so it can be intersected with P; a context that leaves nothing
      // of P ends the call with null.
      DomainOwner Cext(align_context(C, d));
      if (!Cext) return nullptr;
      P1.reset(DomainIntersection(P, Cext.get(), ws));
    }
    if (!P1 || emptyQ(P1.get())) return nullptr;

    // The projection on the parameters, kept in d dimensions.
    MatrixOwner lines(Matrix_Alloc((unsigned)n, (unsigned)d + 2));
    if (!lines) return nullptr;
    // Adding a line along each variable direction erases the variables, leaving the projection on
    // the parameters, whose equalities are the parameter equalities of P within C.
    for (int i = 0; i < n; i++) lines->p[i][i + 1] = 1;
    DomainOwner E(DomainAddRays(P1.get(), lines.get(), ws));
    lines.reset();
    if (!E) return nullptr;

    unsigned L = 0;
    // L receives the number of lines among the variables' recession directions.
    MatrixOwner rays(recession_rays(P1.get(), n, ws, &L));
    if (!rays) return nullptr;

    DomainOwner Pdd;
    PolyhedronOwner context;
    MatrixOwner transformation;
    // With CT the parameter equalities are eliminated: restricted_rows gives the context in
    // parameter space, P1 is simplified against E, and f columns are removed, lowering m by f.
    if (CT) {
      MatrixOwner M(restricted_rows(E.get(), E->NbConstraints, (unsigned)n + 1, (unsigned)m + 1));
      if (!M) return nullptr;
      context.reset(Constraints2Polyhedron(M.get(), ws));
      if (!context) return nullptr;
      DomainOwner A(DomSimplify(P1.get(), E.get(), ws));
      P1.reset();
      if (!A) return nullptr;
      const int f = (int)E->NbEquations;
      if (f > 0) {
        MallocOwner<int[]> pivot = hedrona_kernel::take_block<int>((size_t)f);
        MallocOwner<int[]> kept = hedrona_kernel::take_block<int>((size_t)(d - f + 2));
        if (!pivot || !kept) {
          out_of_memory("Find_m_faces");
          return nullptr;
        }
        transformation.reset(Elim_Columns_Prepare(E.get(), pivot.get(), kept.get(), m));
        if (!transformation) return nullptr;
        Pdd.reset(Elim_Columns(A.get(), E.get(), pivot.get(), kept.get()));
        if (!Pdd) return nullptr;
        m -= f;
      } else {
        Pdd = std::move(A);
      }
      E.reset();
      // If elimination took every parameter, the reduced polyhedron, the context and the
      // transformation go to the caller, and the constant case gives the vertices.
      if (m == 0) {
        result = Param_Polyhedron_Constant(Pdd.get(), rays.release());
        if (!result) return nullptr;
        *Pp = Pdd.release();
        if (CEq) *CEq = context.release();
        *CT = transformation.release();
        return result;
      }
    } else {
      // Without CT the equalities stay in S.context_eqs for PDomain_AddEqualities, and P1 is
      // simplified against them lifted to d dimensions.
      const int f = (int)E->NbEquations;
      if (f > 0) {
        MatrixOwner M(restricted_rows(E.get(), (unsigned)f, (unsigned)n + 1, (unsigned)m + 1));
        if (!M) return nullptr;
        S.context_eqs.reset(Constraints2Polyhedron(M.get(), ws));
        if (!S.context_eqs) return nullptr;
        DomainOwner ext(align_context(S.context_eqs.get(), d));
        if (!ext) return nullptr;
        Pdd.reset(DomSimplify(P1.get(), ext.get(), ws));
      } else {
        Pdd = std::move(P1);
      }
      P1.reset();
      E.reset();
    }
    if (!Pdd || emptyQ(Pdd.get())) return nullptr;

    Polyhedron *Q = Pdd.get();
    S.m = m;
    S.n = n;
    S.keep = keep != 0;
    S.poly = Q;
    S.no_rays = Q->NbRays == 0;
    // One bit per ray, 32 to a word: 33 rays need 2 words, and no rays gives 0.
    S.words = S.no_rays ? 0 : (int)((Q->NbRays - 1) / 32 + 1);
    S.sat.reset(Poly2Sat(Q, S.words));
    MallocOwner<unsigned[]> all = hedrona_kernel::take_block<unsigned>((size_t)S.words);
    S.chosen = hedrona_kernel::take_block<int>(Q->NbConstraints);
    const unsigned dim = Q->Dimension;
    S.var_part.reset(Matrix_Alloc((unsigned)n + 1, (unsigned)m + 1));
    S.param_part.reset(Matrix_Alloc((unsigned)m + 1, (unsigned)m + 1));
    S.param_test.reset(Matrix_Alloc((unsigned)m + 1, (unsigned)m + 1));
    S.constraint_test.reset(Matrix_Alloc(dim + 1, Q->NbConstraints));
    S.param_inverse.reset(Matrix_Alloc((unsigned)m + 1, (unsigned)m + 2));
    S.face_rays.reset(Matrix_Alloc(Q->NbRays, (unsigned)m + 2));
    if (!S.sat || !all || !S.chosen || !S.var_part || !S.param_part || !S.param_test || !S.constraint_test ||
        !S.param_inverse || !S.face_rays) {
      out_of_memory("Find_m_faces");
      return nullptr;
    }
    for (int w = 0; w < S.words; w++) all[w] = 0;
    // all starts as every ray, the whole polyhedron, and Scan_Faces narrows faces down from it.
    for (unsigned j = 0; j < Q->NbRays; j++) all[hedrona_kernel::sat_word(j)] |= hedrona_kernel::sat_bit(j);
    // Equations are equalities of every face, so they are marked chosen and the scan starts after
    // them.
    for (unsigned k = 0; k < Q->NbConstraints; k++) S.chosen[k] = k < Q->NbEquations ? 1 : 0;
    S.min_rays = (int)L + m > (int)Q->NbLines ? (int)L + m : (int)Q->NbLines;

    // r counts the further constraints to make tight: with dim 3, m 1, no lines and no equations,
    // min_rays is 1 and r is 2.
    const int r = (int)dim - S.min_rays - (int)Q->NbEquations;
    if (!Scan_Faces((int)Q->NbEquations, r, all.get())) return nullptr;

    ParamPolyhedronOwner PP(new_param_polyhedron());
    if (!PP) return nullptr;
    // The result copies Q's constraints and takes the lists and the count the scan built, so
    // release_scan finds them already empty.
    PP->constraints = Polyhedron2Constraints(Q);
    if (!PP->constraints) return nullptr;
    PP->vertex_count = S.vertex_count;
    PP->vertices = S.vertices.release();
    PP->chambers = S.chambers.release();
    PP->rays = rays.release();
    result = PP.release();
    // With CT, the simplified polyhedron replaces *Pp and ownership of it passes to the caller.
    if (CT) {
      *Pp = Pdd.release();
      if (CEq) *CEq = context.release();
      *CT = transformation.release();
    }
  } ON_UNWIND {
    RETHROW();
  } END_PROTECT
  return result;
}

Param_Polyhedron *Polyhedron2Param_VertexDomains(Polyhedron *P, Polyhedron *C, unsigned RayWorkspace) {
  if (!P || !C) return nullptr;
  Param_Polyhedron *result = nullptr;
  PROTECT(all_exceptions_mask) {
    // Both polyhedra get their facets and vertices before the scan; keep = 0 leaves each domain on
    // its vertex.
    Polyhedron_Complete(P, POLY_NEED_FACETS);
    Polyhedron_Complete(P, POLY_NEED_VERTICES);
    Polyhedron_Complete(C, POLY_NEED_FACETS);
    Polyhedron_Complete(C, POLY_NEED_VERTICES);
    result = Find_m_faces(&P, C, 0, (int)RayWorkspace, nullptr, nullptr);
    // The equalities served the vertices' domains only.
    scan_state().context_eqs.reset();
  } ON_UNWIND {
    scan_state().context_eqs.reset();
    RETHROW();
  } END_PROTECT
  return result;
}

void Param_Vertex_ListRelease(Param_Vertex *V) {
  while (V) {
    Param_Vertex *next = V->next;
    // Wrapping each matrix in a temporary owner and resetting it frees the matrix through the
    // owner's release.
    MatrixOwner(V->coords).reset();
    MatrixOwner(V->domain).reset();
    free(V->facets);
    free(V);
    V = next;
  }
}

void Param_Chamber_ListRelease(Param_Chamber *C) {
  while (C) {
    Param_Chamber *next = C->next;
    free(C->vertex_set);
    Domain_Free(C->domain);
    free(C);
    C = next;
  }
}

void Param_Polyhedron_Release(Param_Polyhedron *PP) {
  if (!PP) return;
  Param_Vertex_ListRelease(PP->vertices);
  Param_Chamber_ListRelease(PP->chambers);
  MatrixOwner(PP->constraints).reset();
  MatrixOwner(PP->rays).reset();
  free(PP);
}
