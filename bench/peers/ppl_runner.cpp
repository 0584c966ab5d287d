// PPL side: C_Polyhedron built from the rows, then both minimal systems asked
// for, as Hedrona's conversions produce both.
#include <gmp.h>

#include <memory>
#include <ppl.hh>

#include "runners.h"

namespace PPL = Parma_Polyhedra_Library;

namespace bench {
namespace {

// Reads columns 1..d of a row [kind, a_1, ..., a_d, last] into a_1*x_1 + ... + a_d*x_d, skipping
// zero entries; the kind and last column are left to the caller, so the row needs at least d + 1
// entries.
PPL::Linear_Expression linear_part(const std::vector<long> &row, unsigned d) {
  PPL::Linear_Expression e;
  for (unsigned j = 0; j < d; j++)
    if (row[j + 1] != 0) e += PPL::Coefficient(row[j + 1]) * PPL::Variable(j);
  return e;
}

// Binary width of |c|, with 0 for zero rather than the 1 that mpz_sizeinbase reports; for example
// 5 gives 3 and -8 gives 4.
long bits(PPL::Coefficient_traits::const_reference c) {
  return c == 0 ? 0 : (long)mpz_sizeinbase(c.get_mpz_t(), 2);
}

// Kind 0 gives an equality and any other kind an inequality, with column dim + 1 as the constant:
// for dim 1 the row [1, -1, 2] is -x + 2 >= 0.
PPL::Constraint constraint(const std::vector<long> &row, unsigned dim) {
  PPL::Linear_Expression e = linear_part(row, dim) + PPL::Coefficient(row[dim + 1]);
  return row[0] == 0 ? PPL::Constraint(e == 0) : PPL::Constraint(e >= 0);
}

// Starts from the universe, so an empty row set stays the whole space.
PPL::C_Polyhedron from_constraints(const Rows &s) {
  PPL::Constraint_System cs;
  for (const auto &row : s.rows) cs.insert(constraint(row, s.dim));
  PPL::C_Polyhedron ph(s.dim, PPL::UNIVERSE);
  ph.add_constraints(cs);
  return ph;
}

// Kind 0 is a line; otherwise a zero last column makes a ray and any other value is the point's
// divisor: for dim 2 the row [1, 1, 2, 2] is the point (1/2, 1).
PPL::Generator_System generator_system(const Rows &s) {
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
  return gs;
}

// Starts from the empty polyhedron so that the result is exactly the hull of the listed
// generators.
PPL::C_Polyhedron from_generators(const Rows &s) {
  PPL::C_Polyhedron ph(s.dim, PPL::EMPTY);
  ph.add_generators(generator_system(s));
  return ph;
}

// Adds to c instead of resetting it, so difference can total its pieces; max_bits spans generator
// coefficients, point divisors, constraint coefficients and constants. Each call counts one piece.
void add_counts(const PPL::C_Polyhedron &ph, Counts &c) {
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
  c.pieces++;
}

// The defaults of -1 mean not computed, and add_counts only increments, so every count that it
// touches must start from 0.
Counts zero_counts() {
  Counts c;
  c.pieces = c.generators = c.lines = c.facets = c.equations = 0;
  return c;
}

Counts count(const PPL::C_Polyhedron &ph) {
  Counts c = zero_counts();
  add_counts(ph, c);
  return c;
}

// a.x + b of a constraint.
PPL::Linear_Expression expression_of(const PPL::Constraint &k, unsigned d) {
  PPL::Linear_Expression e(k.inhomogeneous_term());
  for (unsigned j = 0; j < d; j++) e += k.coefficient(PPL::Variable(j)) * PPL::Variable(j);
  return e;
}

// Hedrona's difference of two polytopes, rebuilt from PPL operations: for each
// minimal constraint a.x + b >= 0 of P2 the piece P1 /\ {a.x + b <= -1} (an
// equality also gives P1 /\ {a.x + b >= 1}); empty pieces are dropped and so
// is every piece that another piece contains. The set of pieces kept does not
// depend on the order of the constraints, so its counts can be compared.
Counts difference(const PPL::C_Polyhedron &p1, const std::vector<PPL::Linear_Expression> &cuts) {
  std::vector<PPL::C_Polyhedron> pieces;
  for (const PPL::Linear_Expression &cut : cuts) {
    // Each cut works on its own copy, so p1 stays the same across cuts and repetitions.
    PPL::C_Polyhedron q(p1);
    q.add_constraint(cut >= 0);
    if (!q.is_empty()) pieces.push_back(std::move(q));
  }
  // When every piece is empty the result reports 0 pieces and 0 of everything else.
  Counts c = zero_counts();
  for (size_t i = 0; i < pieces.size(); i++) {
    bool dropped = false;
    for (size_t j = 0; j < pieces.size() && !dropped; j++)
      if (j != i && pieces[j].contains(pieces[i]) && (j < i || !pieces[i].contains(pieces[j]))) dropped = true;
    if (!dropped) add_counts(pieces[i], c);
  }
  return c;
}

}  // namespace

// Operands are built and minimized outside the returned lambda, so a repetition times only the
// operation. Lambdas that capture ops by reference need the instance to outlive the Run.
Run prepare_ppl(const Instance &instance) {
  const std::vector<Rows> &ops = instance.operands;
  switch (instance.op) {
    case Op::ToGenerators:
      return [&ops] { return count(from_constraints(ops[0])); };
    case Op::ToConstraints:
      return [&ops] { return count(from_generators(ops[0])); };
    case Op::AddRays: {
      auto p = std::make_shared<PPL::C_Polyhedron>(from_generators(ops[0]));
      // Minimizing here keeps that conversion out of the timed copy.
      p->minimized_generators();
      auto added = std::make_shared<PPL::Generator_System>(generator_system(ops[1]));
      // The shared_ptr captures let the std::function be copied while sharing the operands; q
      // starts each repetition from the same p.
      return [p, added] {
        PPL::C_Polyhedron q(*p);
        q.add_generators(*added);
        return count(q);
      };
    }
    case Op::Hull: {
      auto p1 = std::make_shared<PPL::C_Polyhedron>(from_generators(ops[0]));
      auto p2 = std::make_shared<PPL::C_Polyhedron>(from_generators(ops[1]));
      p1->minimized_constraints();
      p2->minimized_constraints();
      return [p1, p2] {
        PPL::C_Polyhedron q(*p1);
        q.poly_hull_assign(*p2);
        return count(q);
      };
    }
    case Op::Intersection:
    case Op::Difference: {
      auto p1 = std::make_shared<PPL::C_Polyhedron>(from_constraints(ops[0]));
      auto p2 = std::make_shared<PPL::C_Polyhedron>(from_constraints(ops[1]));
      p1->minimized_generators();
      p2->minimized_generators();
      if (instance.op == Op::Intersection)
        return [p1, p2] {
          PPL::C_Polyhedron q(*p1);
          q.intersection_assign(*p2);
          return count(q);
        };
      // For a constraint e >= 0 the cut -e - 1 >= 0 means e <= -1, which is its complement on
      // integer points: x - 2 >= 0 gives -x + 1 >= 0, so x <= 1.
      auto cuts = std::make_shared<std::vector<PPL::Linear_Expression>>();
      for (const PPL::Constraint &k : p2->minimized_constraints()) {
        PPL::Linear_Expression e = expression_of(k, p2->space_dimension());
        cuts->push_back(-e - 1);
        if (k.is_equality()) cuts->push_back(e - 1);
      }
      return [p1, cuts] { return difference(*p1, *cuts); };
    }
    case Op::HullOfMembers:
      // A PPL user builds the hull of points from all of them at once.
      return [&ops] {
        PPL::C_Polyhedron q = from_generators(ops[0]);
        q.minimized_constraints();
        return count(q);
      };
    case Op::StepConstraints:
    case Op::StepIntersections:
    case Op::StepCuts:
    case Op::StepDifferences:
      // All four step operations are the same here: constraints are added one at a time, and
      // minimizing the generators after each forces one conversion per step.
      return [&ops] {
        const Rows &s = ops[0];
        PPL::C_Polyhedron q(s.dim, PPL::UNIVERSE);
        for (const auto &row : s.rows) {
          q.add_constraint(constraint(row, s.dim));
          q.minimized_generators();
        }
        return count(q);
      };
    case Op::StepRays:
    case Op::StepHulls:
      // The generator-side counterpart: one generator at a time, with the constraints minimized
      // after each.
      return [&ops] {
        const Rows &s = ops[0];
        PPL::C_Polyhedron q(s.dim, PPL::EMPTY);
        PPL::Generator_System all = generator_system(s);
        for (const PPL::Generator &g : all) {
          q.add_generator(g);
          q.minimized_constraints();
        }
        return count(q);
      };
  }
  // Any op value not listed falls through to an empty Run, which stands for no counterpart.
  return Run();
}

}  // namespace bench
