// Runs incremental sequences of domain operations read from standard input and
// prints every intermediate result, so that two builds of the library can be
// compared byte for byte on them (scripts/compare-sequences.py builds this
// file against each library). Input: one command per block, with matrices in
// the library's text format and domains as "D n" followed by n constraint
// matrices:
//   hull D            the convex hull of the members (DomainConvex)
//   union D D         DomainUnion, then DomainConvex of it
//   inter D D         DomainIntersection
//   diff D D          DomainDifference
//   addc D M          AddConstraints of the rows of M to the first member, one
//                     row at a time, then DomainAddConstraints of all of M
//   addr D M          the same with generator rows (AddRays, DomainAddRays)
//   sub D M           SubConstraint of every row of M with every pass
#include <cstdio>
#include <cstring>

#include "hedrona/domain.h"

using namespace hedrona;

namespace {

Polyhedron *read_domain(FILE *in) {
  unsigned n = 0;
  if (fscanf(in, " D %u", &n) != 1) return nullptr;
  Polyhedron *first = nullptr, *last = nullptr;
  for (unsigned i = 0; i < n; i++) {
    MatrixOwner M(Matrix_Read_File(in));
    if (!M) break;
    Polyhedron *P = Constraints2Polyhedron(M.get(), 200);
    if (!P) continue;
    if (last)
      last->next = P;
    else
      first = P;
    last = P;
  }
  return first;
}

void print(const char *what, Polyhedron *P) {
  printf("%s\n", what);
  if (P)
    Polyhedron_Print(stdout, "%4ld ", P);
  else
    printf("null\n");
}

}  // namespace

int main() {
  char command[16];
  while (scanf(" %15s", command) == 1) {
    DomainOwner A(read_domain(stdin));
    if (!A) return 1;
    if (!strcmp(command, "hull")) {
      DomainOwner H(DomainConvex(A.get(), 0));
      print("hull", H.get());
      continue;
    }
    if (!strcmp(command, "union") || !strcmp(command, "inter") || !strcmp(command, "diff")) {
      DomainOwner B(read_domain(stdin));
      if (!B) return 1;
      if (!strcmp(command, "union")) {
        DomainOwner U(DomainUnion(A.get(), B.get(), 0));
        print("union", U.get());
        DomainOwner H(DomainConvex(U.get(), 0));
        print("hull", H.get());
      } else if (!strcmp(command, "inter")) {
        DomainOwner I(DomainIntersection(A.get(), B.get(), 200));
        print("intersection", I.get());
      } else {
        DomainOwner X(DomainDifference(A.get(), B.get(), 200));
        print("difference", X.get());
      }
      continue;
    }
    MatrixOwner M(Matrix_Read_File(stdin));
    if (!M) return 1;
    if (!strcmp(command, "addc") || !strcmp(command, "addr")) {
      const bool rays = command[3] == 'r';
      PolyhedronOwner P(Polyhedron_Copy(A.get()));
      for (unsigned i = 0; i < M->NbRows && P; i++)
        if (M->NbColumns == P->Dimension + 2) {
          P.reset(rays ? AddRays(M->p[i], 1, P.get(), 0) : AddConstraints(M->p[i], 1, P.get(), 0));
          print(rays ? "step ray" : "step constraint", P.get());
        }
      DomainOwner all(rays ? DomainAddRays(A.get(), M.get(), 0) : DomainAddConstraints(A.get(), M.get(), 0));
      // DomainAddConstraints hands back its argument for a null matrix only.
      print("all at once", all.get() == A.get() ? nullptr : all.get());
      if (all.get() == A.get()) (void)all.release();
    } else if (!strcmp(command, "sub")) {
      for (unsigned i = 0; i < M->NbRows; i++)
        for (int pass = 0; pass < 4; pass++)
          if (M->NbColumns == A->Dimension + 2) {
            PolyhedronOwner S(SubConstraint(M->p[i], A.get(), 0, pass));
            print("sub", S.get());
          }
    } else {
      return 1;
    }
  }
  return 0;
}
