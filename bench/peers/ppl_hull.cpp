// The PPL side of compare.sh's whole-process mode: reads the same
// domain_test input of one-point members (operation 1) and does the job as a
// PPL user would: one C_Polyhedron from the Generator_System of all points,
// then its minimized constraints, printed one row per constraint in the
// matrix layout (kind, coefficients, constant).
#include <gmp.h>

#include <cstdio>
#include <ppl.hh>

#include "point_members.h"

namespace PPL = Parma_Polyhedra_Library;

namespace {

void print_coefficient(PPL::Coefficient_traits::const_reference c) {
  gmp_printf("%4Zd ", c.get_mpz_t());
}

}  // namespace

int main() {
  unsigned dim = 0;
  PPL::Generator_System gs;
  for (const bench::Point &point : bench::read_point_members(stdin, "ppl_hull", dim)) {
    PPL::Linear_Expression e;
    for (unsigned j = 0; j < dim; j++)
      if (point.p[j] != 0) e += PPL::Coefficient(point.p[j]) * PPL::Variable(j);
    gs.insert(PPL::point(e, PPL::Coefficient(point.q)));
  }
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
