/*
 * Reads lattice matrices and constraint matrices, each group after a header, followed by an "F"
 * operation code, and keeps them all in one Input. The code's operand mask decides which operands
 * must be present and which shapes are checked; only then does run hand them to the library's
 * lattice or Z-polyhedron routine and print the result. Every result is held by an owner or freed
 * right after printing, and run leaves the operands in Input untouched. The set of masks is fixed,
 * so an unknown code stops the program before anything is read back.
 */
#include "zdomain_test.h"

#include <string>

#include "hedrona/domain.h"
#include "hedrona/lattice.h"
#include "hedrona/zpolyhedron.h"
#include "program_input.h"

namespace {

using namespace hedrona;
using namespace program_input;

// The format used for every printed entry.
constexpr const char *kFormat = "%4ld ";

// M[i] is the i-th lattice matrix and D[i] the domain of the i-th constraint matrix. Operands that
// were not read stay null.
struct Input {
  MatrixOwner M[3];
  DomainOwner D[3];
};

// The counts only choose how many operands are read: three at most.
int operand_count(int k) { return k >= 1 && k <= 3 ? k : 0; }

// The letter of the header, D or M, decides whether its number goes into *n or *m; the other count
// is left as it was.
bool read_header_line(FILE *in, int *n, int *m, const char *which) {
  int number = 0;
  const char letter = read_header(in, "DM", &number);
  if (!letter) {
    fprintf(stderr, "zdomain_test: end of input before the %s header\n", which);
    return false;
  }
  (letter == 'D' ? *n : *m) = number;
  return true;
}

// The matrices are read after the first header and the domains after the second, so an input that
// gives D first reads no matrices.
bool read_input(FILE *in, Input &input, int *f) {
  int n = 0, m = 0;
  if (!read_header_line(in, &n, &m, "first")) return false;
  // A count outside 1 to 3 reads no matrices.
  for (int i = 0; i < operand_count(m); i++) {
    input.M[i] = read_matrix(in);
    if (!input.M[i]) {
      fprintf(stderr, "zdomain_test: %s while reading matrix M%d\n", matrix_failure(in), i + 1);
      return false;
    }
  }
  if (!read_header_line(in, &n, &m, "second")) return false;
  for (int i = 0; i < operand_count(n); i++) {
    MatrixOwner constraints = read_matrix(in);
    if (!constraints) {
      fprintf(stderr, "zdomain_test: %s while reading the constraints of D%d\n", matrix_failure(in), i + 1);
      return false;
    }
    // A conversion that fails leaves D[i] null; that is reported only if the operation needs D[i].
    input.D[i].reset(Constraints2Polyhedron(constraints.get(), 0));
  }
  if (!read_header(in, "F", f)) {
    fprintf(stderr, "zdomain_test: end of input before the operation line\n");
    return false;
  }
  return true;
}

// What each operation reads: bit i for M(i+1), bit 3+i for D(i+1); -1 for
// an unknown code.
int operands_of(int f) {
  // For example, case 19 needs 1 + 8 + 16 = 25, that is M1, D1 and D2.
  constexpr int M1 = 1, M2 = 2, M3 = 4, D1 = 8, D2 = 16;
  switch (f) {
    case 1: return D1 | D2;
    case 2: case 18: case 21: return M1;
    case 3: case 16: case 17: case 20: return M1 | M2;
    case 4: case 5: case 22: return M1 | M2 | M3;
    case 6: case 100: return M1 | D1;
    case 7: case 8: case 9: case 13: case 15: return M1 | D1 | M2 | D2;
    case 10: case 11: case 12: case 23: return M1 | D1 | M2;
    // This operation builds its own empty Z-polyhedron and reads no operand.
    case 14: return 0;
    case 19: return M1 | D1 | D2;
    default: return -1;
  }
}

bool operands_present(const Input &input, int f, int needed) {
  std::string missing;
  for (int i = 0; i < 3; i++) {
    // Builds a list such as "M1, D2" from the missing operands, in index order.
    if ((needed & (1 << i)) && !input.M[i]) missing += (missing.empty() ? "M" : ", M") + std::to_string(i + 1);
    if ((needed & (8 << i)) && !input.D[i]) missing += (missing.empty() ? "D" : ", D") + std::to_string(i + 1);
  }
  if (missing.empty()) return true;
  fprintf(stderr, "zdomain_test: operation %d needs %s, which the input did not give\n", f, missing.c_str());
  return false;
}

// The lattice routines trust their arguments to be square (and the
// difference and union code to share one size); the program does not trust
// its input.
bool shapes_fit(const Input &input, int f, int needed) {
  // These are used only by the check for operation 20.
  const Matrix *M1 = input.M[0].get(), *M2 = input.M[1].get();
  bool fit = true;
  for (int i = 0; i < 3; i++)
    if ((needed & (1 << i)) && (input.M[i]->NbRows == 0 || input.M[i]->NbColumns == 0)) fit = false;
  auto square = [&](int i) { return input.M[i]->NbRows == input.M[i]->NbColumns; };
  if (fit) switch (f) {
      // Hermite form, preimage, image and Smith form need M1 square.
      case 2: case 16: case 17: case 21:
        fit = square(0);
        break;
      case 4:
        fit = square(0) && square(1) && square(2);
        break;
      case 20:
        // M1 and M2 must both be square and of the same size.
        fit = square(0) && square(1) && M2->NbRows == M1->NbRows;
        break;
      default:
        break;
    }
  if (!fit) fprintf(stderr, "zdomain_test: the matrices of operation %d do not have the shapes it needs\n", f);
  return fit;
}

void print_matrix(FILE *out, const Matrix *M) {
  // A null matrix prints nothing.
  if (M) Matrix_Print(out, kFormat, const_cast<Matrix *>(M));
}

// Takes ownership of the list, prints each member's lattice in order, and frees the list.
void print_lattices(FILE *out, const char *title, LatticeUnion *list) {
  LatticeUnionOwner owned(list);
  fputs(title, out);
  for (LatticeUnion *l = owned.get(); l; l = l->next) print_matrix(out, l->lattice);
}

// Takes ownership of Z, prints it and frees it.
void print_zdomain(FILE *out, ZPolyhedron *Z) {
  ZDomainOwner owned(Z);
  ZDomain_Print(out, kFormat, owned.get());
}

// Prints only the Hermite form H; the unimodular factor U is freed unprinted.
void print_hermite_of(FILE *out, const Matrix *L) {
  if (!L) return;
  Matrix *H = nullptr, *U = nullptr;
  Lattice_HermiteForm(L, &H, &U);
  MatrixOwner Ho(H), Uo(U);
  print_matrix(out, Ho.get());
}

void run(FILE *out, int f, Input &input) {
  Matrix *M1 = input.M[0].get(), *M2 = input.M[1].get(), *M3 = input.M[2].get();
  Polyhedron *D1 = input.D[0].get(), *D2 = input.D[1].get();
  // Z(Mi, Dj): a null one (ZPolAlloc has said why) ends the operation.
  auto Z = [](Matrix *M, Polyhedron *D) { return ZDomainOwner(ZPolAlloc(M, D)); };
  switch (f) {
    case 1: {
      DomainOwner U(DomainUnion(D1, D2, 200));
      DomainOwner C(U ? DomainConvex(U.get(), 200) : nullptr);
      // The hull is turned back into constraints for printing.
      if (C) print_matrix(out, MatrixOwner(Polyhedron2Constraints(C.get())).get());
      break;
    }
    case 2: {
      Matrix *H = nullptr, *U = nullptr;
      Lattice_HermiteForm(M1, &H, &U);
      MatrixOwner Ho(H), Uo(U);
      print_matrix(out, Ho.get());
      print_matrix(out, Uo.get());
      break;
    }
    case 3:
      print_matrix(out, MatrixOwner(LatticeIntersection(M1, M2)).get());
      break;
    case 4:
      // Each line prints the result of Lattice_IsSubset for the ordered pair shown.
      fprintf(out, " 2 in 1 : %d\n", Lattice_IsSubset(M2, M1));
      fprintf(out, " 1 in 3 : %d\n", Lattice_IsSubset(M1, M3));
      fprintf(out, " 1 in 2 : %d\n", Lattice_IsSubset(M1, M2));
      break;
    case 5: {
      // All four differences are computed before any is printed, and print_lattices frees each
      // one.
      LatticeUnionOwner A(LatticeDifference(M1, M2)), B(LatticeDifference(M2, M1)), C(LatticeDifference(M3, M1)),
          E(LatticeDifference(M2, M3));
      print_lattices(out, "L1 - L2 :\n", A.release());
      print_lattices(out, "Diff2:\n", B.release());
      print_lattices(out, "Diff3:\n", C.release());
      print_lattices(out, "Diff4:\n", E.release());
      break;
    }
    case 6: {
      ZDomainOwner A = Z(M1, D1);
      if (A) fprintf(out, "is Empty? :%d \n", ZPolyhedron_IsEmpty(A.get()));
      break;
    }
    case 7: case 8: case 9: case 15: {
      ZDomainOwner A = Z(M1, D1), B = Z(M2, D2);
      if (!A || !B) break;
      // Each result is handed to print_zdomain, which frees it.
      if (f == 7) print_zdomain(out, ZDomain_Intersection(A.get(), B.get()));
      if (f == 8) print_zdomain(out, ZDomain_Union(A.get(), B.get()));
      if (f == 9) print_zdomain(out, ZDomainDifference(A.get(), B.get()));
      if (f == 15)
        fprintf(out, "A in B  :%d \nB in A  :%d \n", ZPolyhedron_IsSubset(A.get(), B.get()),
                ZPolyhedron_IsSubset(B.get(), A.get()));
      break;
    }
    case 10: case 11: case 12: case 23: {
      ZDomainOwner A = Z(M1, D1);
      if (!A) break;
      if (f == 10) print_zdomain(out, ZPolImage(A.get(), M2));
      if (f == 11) print_zdomain(out, ZDomainPreimage(A.get(), M2));
      if (f == 12) {
        // The preimage is mapped back through M2; an empty difference between image and preimage
        // is printed as "equal".
        ZDomainOwner P(ZDomainPreimage(A.get(), M2));
        ZDomainOwner I(ZPolImage(P.get(), M2));
        ZDomainOwner rest(ZDomainDifference(I.get(), P.get()));
        fprintf(out, "the Two zpol are equal? :%d\n", ZPolyhedron_IsEmpty(rest.get()));
      }
      if (f == 23) {
        ZPolyhedron *split = SplitZpolyhedron(A.get(), M2);
        // The argument itself comes back when the lattices do not meet.
        ZDomain_Print(out, kFormat, split);
        // Releasing only a distinct result keeps A from being freed twice.
        if (split != A.get()) ZDomain_Release(split);
      }
      break;
    }
    case 13: {
      ZDomainOwner A = Z(M1, D1), B = Z(M2, D2);
      if (!A || !B) break;
      // Releasing B hands it to A's chain, so the chain is printed and then simplified as a
      // two-member union.
      A->next = B.release();
      ZDomain_Print(out, kFormat, A.get());
      print_zdomain(out, ZDomainSimplify(A.get()));
      break;
    }
    case 14: {
      // An empty Z-polyhedron of dimension 3.
      ZDomainOwner E(ZPolyhedron_NewEmpty(3));
      fprintf(out, "is Empty? :%d \n", ZPolyhedron_IsEmpty(E.get()));
      break;
    }
    case 16: case 17: {
      MatrixOwner L(f == 16 ? LatticePreimage(M1, M2) : Lattice_Image(M1, M2));
      print_matrix(out, L.get());
      print_hermite_of(out, L.get());
      break;
    }
    case 18: {
      fprintf(out, "is Empty? :%d \n", Lattice_IsEmpty(M1));
      MatrixOwner E(Lattice_NewEmpty(3));
      fprintf(out, "is Empty? :%d \n", Lattice_IsEmpty(E.get()));
      break;
    }
    case 19: {
      // Both Z-polyhedra share the lattice M1, over the domains D1 and D2.
      ZDomainOwner A = Z(M1, D1), B = Z(M1, D2);
      if (!A || !B) break;
      ZPolyhedron *C1 = nullptr, *C2 = nullptr;
      Matrix *B1 = nullptr, *B2 = nullptr;
      // Each output is taken into an owner right after its call. The matrices B1 and B2 are freed
      // unprinted.
      CNF(A.get(), &C1, &B1);
      ZDomainOwner C1o(C1);
      MatrixOwner B1o(B1);
      CNF(B.get(), &C2, &B2);
      ZDomainOwner C2o(C2);
      MatrixOwner B2o(B2);
      ZDomain_Print(out, kFormat, C1o.get());
      ZDomain_Print(out, kFormat, C2o.get());
      break;
    }
    case 20: {
      LatticeUnionOwner first(LatticeUnion_NewNode()), second(LatticeUnion_NewNode());
      if (!first || !second) break;
      // Copies keep M1 and M2 with their owners in Input.
      first->lattice = Matrix_Duplicate(M1);
      second->lattice = Matrix_Duplicate(M2);
      if (!first->lattice || !second->lattice) break;
      first->next = second.release();
      // The two-node list passes wholly into Simplify, and S owns whatever comes back.
      LatticeUnionOwner S(LatticeUnion_Simplify(first.release()));
      LatticeUnion_Print(out, kFormat, S.get());
      break;
    }
    case 21: {
      Matrix *U = nullptr, *V = nullptr, *S = nullptr;
      // Flushing out before the call and standard output after it keeps the printed lines in order
      // when both reach one terminal.
      fflush(out);
      Lattice_SmithForm(M1, &U, &V, &S);
      fflush(stdout);
      MatrixOwner Uo(U), Vo(V), So(S);
      print_matrix(out, Uo.get());
      print_matrix(out, Vo.get());
      print_matrix(out, So.get());
      break;
    }
    case 22:
      for (Matrix *Mi : {M1, M2, M3}) {
        Matrix *K = nullptr;
        Vector *X = nullptr;
        // For each matrix this prints the matrix, the rank, the kernel K, and the solution X when
        // one is given.
        const int r = SolveIntegerSystem(Mi, &K, &X);
        MatrixOwner Ko(K);
        VectorOwner Xo(X);
        print_matrix(out, Mi);
        fprintf(out, " rank: %d \n ", r);
        print_matrix(out, Ko.get());
        if (Xo) Vector_Print(out, kFormat, Xo.get());
      }
      break;
    case 100: {
      // Prints the Z-polyhedron as built from M1 and D1.
      ZDomainOwner A = Z(M1, D1);
      ZDomain_Print(out, kFormat, A.get());
      break;
    }
  }
}

}  // namespace

int zdomain_test_main(FILE *in, FILE *out) {
  Input input;
  int f = 0;
  if (read_input(in, input, &f)) {
    const int needed = operands_of(f);
    // An unknown code is reported on out. Missing operands and wrong shapes are reported on
    // standard error, and nothing runs.
    if (needed < 0)
      fprintf(out, "? unknown function\n");
    else if (operands_present(input, f, needed) && shapes_fit(input, f, needed))
      run(out, f, input);
  }
  fflush(out);
  return 0;
}
