#include "remove_parm_eqs_test.h"

#include <cstdlib>
#include <vector>

#include "hedrona/compress.h"
#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"
#include "hedrona/lattice.h"
#include "hedrona/params.h"
#include "program_input.h"

namespace {

using namespace hedrona;
using namespace program_input;

const char *PARAMETER_NAMES[] = {"n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr int kMaxParameters = 13;
constexpr unsigned kWorkspace = 200;

// The label line, then the matrix on standard error, or "<NULL>".
void print_matrix(const char *label, Matrix *M) {
  printf("%s\n", label);
  fflush(stdout);
  if (M)
    Matrix_Print(stderr, "%4ld ", M);
  else
    printf("<NULL>\n");
}

// The polyhedron of a copy of the constraints: the conversion may use its
// argument as working storage.
PolyhedronOwner polyhedron_of(const Matrix *M) {
  if (!M) return nullptr;
  MatrixOwner copy(Matrix_Duplicate(M));
  return PolyhedronOwner(copy ? Constraints2Polyhedron(copy.get(), kWorkspace) : nullptr);
}

// P within its context C lifted to P's dimension.
DomainOwner within_context(Polyhedron *P, Polyhedron *C) {
  if (!P || !C) return nullptr;
  DomainOwner lifted(align_context(C, (int)P->Dimension));
  return DomainOwner(lifted ? DomainIntersection(P, lifted.get(), kWorkspace) : nullptr);
}

DomainOwner reference_set(Matrix *A, Matrix *B) {
  PolyhedronOwner P = polyhedron_of(A), C = polyhedron_of(B);
  return within_context(P.get(), C.get());
}

bool same_set(Polyhedron *S, Polyhedron *R) {
  return S && R && S->Dimension == R->Dimension && Polyhedron_Contains(S, R) && Polyhedron_Contains(R, S);
}

// The removal on matrices keeps the set: the rows left, within the context
// left, and the equalities removed describe the original polyhedron in its
// context.
bool test_Constraints_Remove_parm_eqs(Matrix *A, Matrix *B) {
  printf("----- test_Constraints_Remove_parm_eqs() -----\n");
  DomainOwner R = reference_set(A, B);
  Matrix *m1 = Matrix_Duplicate(A), *c1 = Matrix_Duplicate(B), *eqs = nullptr;
  unsigned int *list = nullptr;
  if (m1 && c1) {
    // The call replaces both matrices: they are owned again only after it.
    CATCH(overflow_error) {
      eqs = Constraints_Remove_parm_eqs(&m1, &c1, 1, &list);
      UNCATCH(overflow_error);
    } HANDLER {
      Matrix_Free(m1);
      Matrix_Free(c1);
      free(list);
      RETHROW();
    } END_CATCH
  }
  MatrixOwner M1(m1), C1(c1), Eqs(eqs);
  MallocOwner<unsigned[]> elim(list);
  if (!M1 || !C1) return false;
  printf("Removed equalities: \n");
  print_matrix("Eqs= ", Eqs.get());
  printf("Polyhedron without equalities involving only parameters: \n");
  print_matrix("M1= ", M1.get());
  printf("Context without equalities: \n");
  print_matrix("C1= ", C1.get());

  PolyhedronOwner P = polyhedron_of(M1.get()), C = polyhedron_of(C1.get()), E = polyhedron_of(Eqs.get());
  DomainOwner PC = within_context(P.get(), C.get());
  DomainOwner S(PC && E ? DomainIntersection(PC.get(), E.get(), kWorkspace) : nullptr);
  return same_set(S.get(), R.get());
}

// The same removal on polyhedra.
bool test_Polyhedron_Remove_parm_eqs(Matrix *A, Matrix *B) {
  printf("----- test_Polyhedron_Remove_parm_eqs() -----\n");
  DomainOwner R = reference_set(A, B);
  Polyhedron *p = polyhedron_of(A).release(), *c = polyhedron_of(B).release();
  if (!p || !c) {
    Polyhedron_Free(p);
    Polyhedron_Free(c);
    return false;
  }
  unsigned int *list = nullptr;
  Polyhedron *e = nullptr;
  // The call replaces both polyhedra: they are owned again only after it.
  CATCH(overflow_error) {
    e = Polyhedron_Remove_parm_eqs(&p, &c, 1, &list, kWorkspace);
    UNCATCH(overflow_error);
  } HANDLER {
    Polyhedron_Free(p);
    Polyhedron_Free(c);
    free(list);
    RETHROW();
  } END_CATCH
  PolyhedronOwner E(e), P(p), C(c);
  MallocOwner<unsigned[]> elim(list);
  DomainOwner PC = within_context(P.get(), C.get());
  DomainOwner S(PC && E ? DomainIntersection(PC.get(), E.get(), kWorkspace) : nullptr);
  return same_set(S.get(), R.get());
}

// The parameter values (one per parameter of the context) where the
// polyhedron has points within its context.
DomainOwner parameter_domain(Matrix *A, Matrix *B) {
  PolyhedronOwner P = polyhedron_of(A), C = polyhedron_of(B);
  DomainOwner meet = within_context(P.get(), C.get());
  if (!meet) return nullptr;
  const unsigned d = P->Dimension, m = C->Dimension;
  MatrixOwner keep(Matrix_Alloc(m + 1, d + 1));
  if (!keep) return nullptr;
  for (unsigned i = 0; i <= m; i++) keep->p[i][i + d - m] = 1;
  return DomainOwner(Polyhedron_Image(meet.get(), keep.get(), kWorkspace));
}

bool is_eliminated(const unsigned *list, unsigned k) {
  if (!list) return false;
  for (unsigned i = 1; i <= list[0]; i++)
    if (list[i] == k) return true;
  return false;
}

// Gives each eliminated parameter the value its equality yields from the
// remaining ones; false when one is not an integer. Every row holds one
// eliminated parameter, the others in it are remaining ones.
bool complete_eliminated(Matrix *ParmEqs, const unsigned *list, std::vector<Value> &values) {
  if (!ParmEqs || !list) return true;
  if (ParmEqs->NbColumns < 2) return true;
  const unsigned width = ParmEqs->NbColumns - 2;
  const unsigned p = width < values.size() ? width : (unsigned)values.size();
  for (unsigned i = 0; i < ParmEqs->NbRows; i++) {
    const Value *row = ParmEqs->p[i];
    int pivot = -1;
    Value sum = row[width + 1];
    for (unsigned k = 0; k < p; k++) {
      if (row[k + 1] == 0) continue;
      if (pivot < 0 && is_eliminated(list, k)) {
        pivot = (int)k;
        continue;
      }
      sum = value_addmul(sum, row[k + 1], values[k]);
    }
    if (pivot < 0) continue;
    const Value a = row[pivot + 1];
    if (value_mod(sum, a) != 0) return false;
    values[pivot] = value_neg(value_div(sum, a));
  }
  return true;
}

void print_values(const std::vector<Value> &values) {
  for (Value v : values) printf("%ld ", v);
}

Value evaluate(Enumeration *en, const std::vector<Value> &values) {
  if (!en) return 0;
  // Never a null vector, even without parameters.
  std::vector<Value> point(values);
  point.push_back(0);
  MallocOwner<Value> v(compute_poly(en, point.data()));
  return v ? *v : 0;
}

// The enumeration of the full-dimensional system, evaluated at the
// compressed parameters, agrees with the original one at random samples.
bool test_Constraints_fullDimensionize(Matrix *A, Matrix *B, int samples) {
  printf("----- test_Constraints_fullDimensionize() -----\n");
  const unsigned p = B->NbColumns - 2;
  EnumerationOwner EP;
  {
    PolyhedronOwner P = polyhedron_of(A), C = polyhedron_of(B);
    if (P && C) EP.reset(Polyhedron_Enumerate(P.get(), C.get(), kWorkspace, PARAMETER_NAMES));
  }
  Matrix *m = Matrix_Duplicate(A), *c = Matrix_Duplicate(B);
  Matrix *vl = nullptr, *eqs = nullptr, *parmEqs = nullptr;
  unsigned int *elimVars = nullptr, *list = nullptr;
  if (m && c) {
    // The call replaces the matrices and fills the others as it goes: all are
    // owned again only after it.
    CATCH(overflow_error) {
      Constraints_fullDimensionize(&m, &c, &vl, &eqs, &parmEqs, &elimVars, &list, (int)kWorkspace);
      UNCATCH(overflow_error);
    } HANDLER {
      for (Matrix *x : {m, c, vl, eqs, parmEqs}) Matrix_Free(x);
      free(elimVars);
      free(list);
      RETHROW();
    } END_CATCH
  }
  MatrixOwner M(m), C(c), VL(vl), Eqs(eqs), ParmEqs(parmEqs);
  MallocOwner<unsigned[]> elimV(elimVars), elim(list);
  if (!M || !C) return false;
  if ((!Eqs || Eqs->NbRows == 0) && (!ParmEqs || ParmEqs->NbRows == 0)) return true;

  const unsigned q = C->NbColumns >= 2 ? C->NbColumns - 2 : 0;
  const unsigned eliminated = list ? list[0] : 0;
  printf("Size of the new parm vector: %d\n", (int)(p - eliminated));
  MallocOwner<const char *[]> names(ParamNames_Remaining(PARAMETER_NAMES, list, (int)p));
  if (!names) return false;

  // The lattice of the compressed parameters; without one the equalities have
  // no integer solution and every full-dimensional value is 0.
  MatrixOwner L;
  if (VL) {
    Matrix *sub = nullptr;
    Lattice_extractSubLattice(VL.get(), q, &sub);
    L.reset(sub);
  }
  EnumerationOwner EPfull;
  if (L) {
    // The context is in the original parameters: compress it as the system.
    MatrixOwner Cc(Matrix_Duplicate(C.get()));
    if (!Cc) return false;
    mpolyhedron_compress_last_vars(Cc.get(), L.get());
    PolyhedronOwner Pf = polyhedron_of(M.get()), Cf = polyhedron_of(Cc.get());
    if (Pf && Cf) EPfull.reset(Polyhedron_Enumerate(Pf.get(), Cf.get(), kWorkspace, names.get()));
  }
  MatrixOwner Linv;
  if (L) {
    MatrixOwner work(Matrix_Duplicate(L.get()));
    Linv.reset(work ? Matrix_Alloc(L->NbRows, L->NbColumns + 1) : nullptr);
    if (Linv && !MatInverse(work.get(), Linv.get())) Linv.reset();
  }
  print_matrix("parmVL= ", L.get());
  print_matrix("VLInv= ", Linv.get());

  DomainOwner Q = parameter_domain(A, B);
  EnumerationOwner zero;
  bool passed = true;
  srand((unsigned)samples);
  for (int s = 0; s < samples; s++) {
    std::vector<Value> original(p), remaining, compressed(q, 0);
    for (unsigned k = 0; k < p; k++) original[k] = rand() % 100;
    for (unsigned k = 0; k < p; k++)
      if (!is_eliminated(list, k)) remaining.push_back(original[k]);

    // Compared only where both sides count the same set: at parameter
    // values that satisfy the parameter equalities and where the polyhedron
    // has points in its context. Elsewhere both counts are 0.
    bool inside = complete_eliminated(ParmEqs.get(), list, original);
    std::vector<Value> padded(original);
    padded.push_back(0);
    inside = inside && Q && in_domain(Q.get(), padded.data());
    Enumeration *full = EPfull.get();
    if (inside && Linv) {
      for (unsigned l = 0; l < q; l++) {
        Value v;
        Inner_Product(Linv->p[l], remaining.data(), q, &v);
        v = value_add(v, Linv->p[l][q]);
        const Value d = Linv->p[l][q + 1];
        if (value_mod(v, d) != 0) {
          if (!zero) zero.reset(Zero_Enumeration(q, kWorkspace));
          full = zero.get();
          break;
        }
        compressed[l] = value_div(v, d);
      }
    }
    if (inside && !EP) break;
    Value x = 0, y = 0;
    if (inside) {
      x = evaluate(EP.get(), original);
      y = evaluate(full, compressed);
    }
    if (x != y) {
      passed = false;
      printf("EPs don't match. \n Original value = %ld", x);
      printf("\n Original sample = [");
      print_values(original);
      printf("] \n EP = ");
      evalue_print(stdout, &EP->EP, PARAMETER_NAMES);
      printf(" \n Full-dimensional value = %4ld ", y);
      printf("\n full-dimensional sample = [");
      print_values(compressed);
      printf("] \n EP = ");
      if (EPfull)
        evalue_print(stdout, &EPfull->EP, names.get());
      else
        printf("<NULL>");
    }
    printf("\nOriginal value = %ld", x);
    printf("\nFull-dimensional value = %4ld ", y);
    printf("\n");
  }
  return passed;
}

}  // namespace

int remove_parm_eqs_test_main(FILE *in, int argc, const char *const *argv) {
  (void)argv;
  if (argc > 1) printf("Warning: No arguments taken into account: testingremove_parm_eqs().\n");
  MatrixOwner A = read_matrix(in);
  MatrixOwner B = A ? read_matrix(in) : nullptr;
  if (!B) {
    fprintf(stderr, "remove_parm_eqs_test: %s while reading the %s matrix\n", matrix_failure(in),
            A ? "context" : "polyhedron");
    return 1;
  }
  if (B->NbColumns < 2 || A->NbColumns < B->NbColumns || B->NbColumns - 2 > kMaxParameters) {
    fprintf(stderr,
            "remove_parm_eqs_test: the context must have 0 to %d parameters and no more columns than the "
            "polyhedron\n",
            kMaxParameters);
    return 1;
  }

  if (test_Constraints_Remove_parm_eqs(A.get(), B.get()))
    printf("test_Constraints_Remove_parm_eqs(A, B) tested ok.\n");
  else
    printf("test_Constraints_Remove_parm_eqs(A, B) NOT OK\n");
  if (test_Polyhedron_Remove_parm_eqs(A.get(), B.get()))
    printf("test_Polyhedron_Remove_parm_eqs(A, B) tested ok.\n");
  else
    printf("test_Polyhedron_Remove_parm_eqs(A, B) NOT OK\n");
  const bool full = test_Constraints_fullDimensionize(A.get(), B.get(), 4);
  if (full)
    printf("test_Constraints_fullDimensionize(A, B, 4) tested ok.\n");
  else
    printf("test_Constraints_fullDimensionize(A, B, 4) NOT OK\n");
  fflush(stdout);
  return full ? 0 : 1;
}
