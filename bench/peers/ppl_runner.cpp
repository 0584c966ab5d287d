// PPL side: C_Polyhedron built from the rows, then both minimal systems asked
// for, as Hedrona's conversions produce both.
#include <gmp.h>

#include <ppl.hh>

#include "runners.h"

namespace PPL = Parma_Polyhedra_Library;

namespace bench {
namespace {

PPL::Linear_Expression linear_part(const std::vector<long> &row, unsigned d) {
  PPL::Linear_Expression e;
  for (unsigned j = 0; j < d; j++)
    if (row[j + 1] != 0) e += PPL::Coefficient(row[j + 1]) * PPL::Variable(j);
  return e;
}

long bits(PPL::Coefficient_traits::const_reference c) {
  return c == 0 ? 0 : (long)mpz_sizeinbase(c.get_mpz_t(), 2);
}

PPL::C_Polyhedron from_constraints(const Rows &s) {
  PPL::Constraint_System cs;
  for (const auto &row : s.rows) {
    PPL::Linear_Expression e = linear_part(row, s.dim) + PPL::Coefficient(row[s.dim + 1]);
    if (row[0] == 0)
      cs.insert(e == 0);
    else
      cs.insert(e >= 0);
  }
  PPL::C_Polyhedron ph(s.dim, PPL::UNIVERSE);
  ph.add_constraints(cs);
  return ph;
}

PPL::C_Polyhedron from_generators(const Rows &s) {
  PPL::Generator_System gs;
  for (const auto &row : s.rows) {
    PPL::Linear_Expression e = linear_part(row, s.dim);
    if (row[0] == 0)
      gs.insert(PPL::line(e));
    else if (row[s.dim + 1] == 0)
      gs.insert(PPL::ray(e));
    else
      gs.insert(PPL::point(e, PPL::Coefficient(row[s.dim + 1])));
  }
  PPL::C_Polyhedron ph(s.dim, PPL::EMPTY);
  ph.add_generators(gs);
  return ph;
}

Counts count(const PPL::C_Polyhedron &ph) {
  Counts c;
  c.generators = c.lines = c.facets = c.equations = 0;
  const PPL::Generator_System &gs = ph.minimized_generators();
  for (const PPL::Generator &g : gs) {
    c.generators++;
    if (g.is_line()) c.lines++;
    for (unsigned j = 0; j < ph.space_dimension(); j++) c.max_bits = std::max(c.max_bits, bits(g.coefficient(PPL::Variable(j))));
    if (g.is_point()) c.max_bits = std::max(c.max_bits, bits(g.divisor()));
  }
  const PPL::Constraint_System &cs = ph.minimized_constraints();
  for (const PPL::Constraint &k : cs) {
    if (k.is_equality())
      c.equations++;
    else
      c.facets++;
    for (unsigned j = 0; j < ph.space_dimension(); j++) c.max_bits = std::max(c.max_bits, bits(k.coefficient(PPL::Variable(j))));
    c.max_bits = std::max(c.max_bits, bits(k.inhomogeneous_term()));
  }
  return c;
}

}  // namespace

Counts run_ppl(const Instance &instance) {
  switch (instance.op) {
    case Op::ToGenerators:
      return count(from_constraints(instance.operands[0]));
    case Op::ToConstraints:
      return count(from_generators(instance.operands[0]));
  }
  return Counts{};
}

}  // namespace bench
