/*
 * Reads two operands and an operation code from one stream, runs that single operation and writes
 * its result to another. Each operand starts with a header: "D n" is followed by n constraint
 * matrices, built into polyhedra and linked into a domain, and "M n" by one matrix when n is not
 * 0. needs tells which operand kinds a code wants, has checks them, and run then dispatches. A
 * failed read skips everything after it, and every result is released by an owner.
 */
#include "domain_test.h"

#include <memory>

#include "hedrona/domain.h"
#include "hedrona/lattice.h"
#include "kernel/domain.h"
#include "program_input.h"

namespace {

using namespace hedrona;
using namespace program_input;

// read_operand fills domain after a D header and matrix after an M header, so at most one of the
// two is set.
struct Operand {
  DomainOwner domain;
  MatrixOwner matrix;
};

enum class Read { ok, ended };

// Returns Read::ended when input runs out or a matrix cannot be read. A member matrix of another
// width, or one the library refuses, is only skipped, so a domain may end with fewer than n
// members or with none.
Read read_operand(FILE *in, Operand &op, const char *which) {
  int n = 0;
  const char header = read_header(in, "DM", &n);
  if (!header) {
    fprintf(stderr, "domain_test: end of input before the header of the %s operand\n", which);
    return Read::ended;
  }
  const bool domain = header == 'D';
  if (domain) {
    Polyhedron *last = nullptr;
    for (int i = 0; i < n; i++) {
      MatrixOwner m = read_matrix(in);
      if (!m) {
        fprintf(stderr, "domain_test: %s while reading matrix %d of the %s operand\n", matrix_failure(in), i + 1,
                which);
        return Read::ended;
      }
      // The members of a domain share one dimension.
      if (last && m->NbColumns != last->Dimension + 2) {
        // A first member of dimension 3 fixes 5 columns (kind, three coefficients, constant) for
        // every later matrix.
        fprintf(stderr, "domain_test: matrix %d of the %s operand has %u columns, not %u like the first; skipped\n",
                i + 1, which, m->NbColumns, last->Dimension + 2);
        continue;
      }
      Polyhedron *p = Constraints2Polyhedron(m.get(), 0);
      if (!p) continue;  // the library has reported why
      // Appending through last keeps the members in input order. The owner holds only the head,
      // and Domain_Free follows next to release the rest.
      if (last)
        last->next = p;
      else
        op.domain.reset(p);
      last = p;
    }
  } else if (n != 0) {
    // "M 0" reads no matrix and leaves the operand empty, which has then rejects for any code that
    // needs a matrix.
    op.matrix = read_matrix(in);
    if (!op.matrix) {
      fprintf(stderr, "domain_test: %s while reading the matrix of the %s operand\n", matrix_failure(in), which);
      return Read::ended;
    }
  }
  return Read::ok;
}

Read read_operation(FILE *in, int *f) {
  // Only an F header counts; read_header skips any other line before it.
  if (read_header(in, "F", f)) return Read::ok;
  fprintf(stderr, "domain_test: end of input before the operation line\n");
  return Read::ended;
}

void print_matrix(FILE *out, Matrix *m) {
  if (m) Matrix_Print(out, "%4ld ", m);
}

void print_owned(FILE *out, Matrix *m) {
  // Takes ownership of a freshly built matrix so that it is released after printing; null prints
  // nothing.
  MatrixOwner owned(m);
  print_matrix(out, owned.get());
}

void print_product(FILE *out, Matrix *a, Matrix *b) {
  if (!a || !b) return;
  // The product has a->NbRows x b->NbColumns entries. Nothing is printed when an operand is null
  // or the allocation fails.
  MatrixOwner c(Matrix_Alloc(a->NbRows, b->NbColumns));
  if (!c) return;
  Matrix_Product(a, b, c.get());
  print_matrix(out, c.get());
}

void print_constraints(FILE *out, Polyhedron *P) {
  // Polyhedron2Constraints converts the single polyhedron it is given, so only the first member of
  // a domain is printed here.
  if (P) print_owned(out, Polyhedron2Constraints(P));
}

const char *order_text(int r) {
  // Any result of PolyhedronLTQ other than -1, 1 or 0 prints as "error".
  switch (r) {
    case -1: return "A<B";
    case 1: return "A>B";
    case 0: return "A><B";
    default: return "error";
  }
}

// What an operation reads: a domain or a matrix in each operand, or nothing.
enum Need { none, domain, matrix };

struct Operation {
  Need first, second;
};

Operation needs(int f) {
  // Each code from 1 to 10 needs at least one operand. Any other code gives {none, none}, which
  // run reports as unknown.
  switch (f) {
    case 1: case 2: case 3: case 8: case 9: return {domain, domain};
    case 4: return {domain, none};
    case 5: case 6: return {matrix, none};
    case 7: return {domain, matrix};
    case 10: return {matrix, matrix};
    default: return {none, none};
  }
}

bool has(const Operand &op, Need need, int f, const char *which) {
  // A need of none is always met. A domain operand counts only when at least one of its members
  // was built.
  if (need == domain && !op.domain) {
    fprintf(stderr, "domain_test: operation %d needs a domain as the %s operand\n", f, which);
    return false;
  }
  if (need == matrix && !op.matrix) {
    fprintf(stderr, "domain_test: operation %d needs a matrix as the %s operand\n", f, which);
    return false;
  }
  return true;
}

// The outputs of a Hermite form, owned from the moment the form writes them:
// an overflow inside leaves them partly transformed, and they are the
// caller's to release.
struct HermiteOutputs {
  Matrix *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
  ~HermiteOutputs() {
    for (Matrix *m : {r1, r2, r3})
      if (m) Matrix_Free(m);
  }
};

void hermite_products(FILE *out, Matrix *M1, bool right) {
  // The forms write their outputs through references into forms, so even a partial result is
  // released when the call does not return normally.
  HermiteOutputs forms;
  Matrix *&r1 = forms.r1, *&r2 = forms.r2, *&r3 = forms.r3;
  if (right)
    DomRightHermite(M1, &r1, &r2, &r3);
  else
    DomLeftHermite(M1, &r1, &r2, &r3);
  print_matrix(out, r1);
  print_matrix(out, r2);
  print_matrix(out, r3);
  // The order of the three products depends on the side: r3.r1, r2.M1 and r3.r2 for the right
  // form, r1.r3, M1.r2 and r2.r3 for the left form.
  if (right) {
    print_product(out, r3, r1);
    print_product(out, r2, M1);
    print_product(out, r3, r2);
  } else {
    print_product(out, r1, r3);
    print_product(out, M1, r2);
    print_product(out, r2, r3);
  }
}

void run(FILE *out, int f, Operand &a, Operand &b) {
  Operation op = needs(f);
  // Unknown codes get a line on out. A missing operand only gets a message on standard error, and
  // nothing is written to out.
  if (op.first == none && op.second == none) {
    fprintf(out, "? unknown function\n");
    return;
  }
  if (!has(a, op.first, f, "first") || !has(b, op.second, f, "second")) return;
  Polyhedron *D1 = a.domain.get(), *D2 = b.domain.get();
  Matrix *M1 = a.matrix.get(), *M2 = b.matrix.get();
  switch (f) {
    case 1: {
      // DomainConvex(DomainUnion(D1, D2, 0), 0) without the union's copies
      // of the members, which would double the storage of the input.
      DomainOwner H(hedrona_kernel::hull_of_union(D1, D2, 0));
      print_constraints(out, H.get());
      break;
    }
    case 2: {
      DomainOwner S(DomSimplify(D1, D2, 0));
      print_constraints(out, S.get());
      break;
    }
    case 3:
      // Case 3 prints both inputs back, the first member of each domain.
      print_constraints(out, D1);
      print_constraints(out, D2);
      break;
    case 4:
      print_owned(out, Polyhedron2Rays(D1));
      break;
    case 5:
    case 6:
      // Code 5 takes the right Hermite form and code 6 the left.
      hermite_products(out, M1, f == 5);
      break;
    case 7: {
      DomainOwner image(Polyhedron_Image(D1, M2, 0));
      // The image may be a domain; Polyhedron_Print writes all of its members.
      Polyhedron_Print(out, "%4ld ", image.get());
      break;
    }
    case 8:
      // The scan behind the search takes a single polyhedron.
      if (D1->next) {
        fprintf(stderr, "domain_test: operation 8 needs a single polyhedron as the first operand\n");
        break;
      }
      fprintf(out, "%s\n", Polyhedron_HasIntegerPoint(D1, D2, 0) ? "Not Empty" : "Empty");
      break;
    case 9:
      // The comparison is run in both orders, and each order's answer goes on its own line.
      fprintf(out, "%s\n", order_text(PolyhedronLTQ(D1, D2, 1, 0, 0)));
      fprintf(out, "%s\n", order_text(PolyhedronLTQ(D2, D1, 1, 0, 0)));
      break;
    case 10:
      // The transformation is combined with rows of the equality matrix.
      if (M2->NbColumns < M1->NbColumns) {
        fprintf(stderr, "domain_test: operation 10 needs a second matrix at least as wide as the first\n");
        break;
      }
      // The result is printed from M2 after the call.
      GaussSimplify(M1, M2);
      print_matrix(out, M2);
      break;
  }
}

}  // namespace

int domain_test_main(FILE *in, FILE *out) {
  // The operands and the operation are read in this fixed order. The first failure skips the
  // remaining reads and run, yet out is still flushed and 0 returned.
  Operand a, b;
  int f = 0;
  if (read_operand(in, a, "first") == Read::ok && read_operand(in, b, "second") == Read::ok &&
      read_operation(in, &f) == Read::ok)
    run(out, f, a, b);
  fflush(out);
  return 0;
}
