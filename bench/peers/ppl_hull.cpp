// The PPL side of compare.sh's whole-process mode: reads the same
// domain_test input of one-point members (operation 1) and does the job as a
// PPL user would: one C_Polyhedron from the Generator_System of all points,
// then its minimized constraints, printed one row per constraint in the
// matrix layout (kind, coefficients, constant).
#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <ppl.hh>
#include <vector>

namespace PPL = Parma_Polyhedra_Library;

namespace {

[[noreturn]] void fail(const char *why) {
  fprintf(stderr, "ppl_hull: %s\n", why);
  exit(1);
}

long read_long(FILE *in) {
  long v;
  if (fscanf(in, "%ld", &v) != 1) fail("truncated input");
  return v;
}

// One member: d equalities q x_j - p_j = 0, one per coordinate, the same q.
PPL::Generator read_point(FILE *in, unsigned &dim) {
  const long rows = read_long(in), cols = read_long(in);
  if (cols < 2 || rows != cols - 2) fail("a member is not a point given by its equalities");
  if (dim == 0) dim = (unsigned)(cols - 2);
  if ((unsigned)(cols - 2) != dim) fail("members of different dimensions");
  std::vector<long> p(dim, 0);
  long q = 0;
  for (long r = 0; r < rows; r++) {
    std::vector<long> row((size_t)cols);
    for (long &v : row) v = read_long(in);
    long j = -1;
    for (long k = 1; k <= (long)dim; k++)
      if (row[(size_t)k] != 0) {
        if (j >= 0 || row[0] != 0) fail("a member row is not one coordinate's equality");
        j = k - 1;
      }
    if (j < 0 || (q != 0 && row[(size_t)j + 1] != q)) fail("a member row is not one coordinate's equality");
    q = row[(size_t)j + 1];
    p[(size_t)j] = -row[(size_t)dim + 1];
  }
  if (q < 0) {
    q = -q;
    for (long &v : p) v = -v;
  }
  PPL::Linear_Expression e;
  for (unsigned j = 0; j < dim; j++)
    if (p[j] != 0) e += PPL::Coefficient(p[j]) * PPL::Variable(j);
  return PPL::point(e, PPL::Coefficient(q));
}

void print_coefficient(PPL::Coefficient_traits::const_reference c) {
  gmp_printf("%4Zd ", c.get_mpz_t());
}

}  // namespace

int main() {
  FILE *in = stdin;
  PPL::Generator_System gs;
  unsigned dim = 0;
  for (int part = 0; part < 2; part++) {
    char kind;
    long members;
    if (fscanf(in, " %c %ld", &kind, &members) != 2 || kind != 'D') fail("expected a domain");
    for (long i = 0; i < members; i++) gs.insert(read_point(in, dim));
  }
  char f;
  long op;
  if (fscanf(in, " %c %ld", &f, &op) != 2 || f != 'F' || op != 1) fail("expected operation 1");
  PPL::C_Polyhedron ph(dim, PPL::EMPTY);
  ph.add_generators(gs);
  const PPL::Constraint_System &cs = ph.minimized_constraints();
  unsigned rows = 0;
  for (auto c = cs.begin(); c != cs.end(); ++c) rows++;
  printf("%u %u\n", rows, dim + 2);
  for (auto c = cs.begin(); c != cs.end(); ++c) {
    print_coefficient(c->is_equality() ? PPL::Coefficient(0) : PPL::Coefficient(1));
    for (unsigned j = 0; j < dim; j++) print_coefficient(c->coefficient(PPL::Variable(j)));
    print_coefficient(c->inhomogeneous_term());
    printf("\n");
  }
  return 0;
}
