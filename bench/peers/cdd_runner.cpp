// cddlib side, in exact GMP rational arithmetic. cddlib's double description
// outputs only the other representation, minimal (extreme rays of the
// homogenised cone); it does not reduce its input. So, from constraints it
// reports generators, and from generators it reports facets; the other counts
// stay -1 (not computed) and are not compared.
#define GMPRATIONAL
#include <cddlib/setoper.h>
#include <cddlib/cdd.h>

#include <memory>

#include "runners.h"

namespace bench {
namespace {

struct Init {
  Init() { dd_set_global_constants(); }
  ~Init() { dd_free_global_constants(); }
};

long bits(const mpq_t q) {
  long n = mpz_sgn(mpq_numref(q)) == 0 ? 0 : (long)mpz_sizeinbase(mpq_numref(q), 2);
  long d = (long)mpz_sizeinbase(mpq_denref(q), 2);
  return std::max(n, d);
}

// Hedrona rows to cddlib rows: H [b, a] for b + a.x >= 0 (equalities in the
// linearity set); V [1, x] for a vertex x (coordinates x_j / den), [0, x] for
// rays and lines (lines in the linearity set).
dd_MatrixPtr to_cdd(const Rows &s, bool generators) {
  dd_MatrixPtr m = dd_CreateMatrix((dd_rowrange)s.rows.size(), (dd_colrange)s.dim + 1);
  m->representation = generators ? dd_Generator : dd_Inequality;
  m->numbtype = dd_Rational;
  for (size_t i = 0; i < s.rows.size(); i++) {
    const auto &row = s.rows[i];
    if (row[0] == 0) set_addelem(m->linset, (long)i + 1);
    if (generators) {
      long den = row[s.dim + 1];
      mpq_set_si(m->matrix[i][0], den != 0 ? 1 : 0, 1);
      for (unsigned j = 0; j < s.dim; j++) {
        mpq_set_si(m->matrix[i][j + 1], row[j + 1], den != 0 ? (unsigned long)den : 1);
        mpq_canonicalize(m->matrix[i][j + 1]);
      }
    } else {
      mpq_set_si(m->matrix[i][0], row[s.dim + 1], 1);
      for (unsigned j = 0; j < s.dim; j++) mpq_set_si(m->matrix[i][j + 1], row[j + 1], 1);
    }
  }
  return m;
}

bool positivity(dd_MatrixPtr m, dd_rowrange i) {
  if (mpq_sgn(m->matrix[i][0]) <= 0) return false;
  for (dd_colrange j = 1; j < m->colsize; j++)
    if (mpq_sgn(m->matrix[i][j]) != 0) return false;
  return true;
}

long widest(dd_MatrixPtr m) {
  long b = 0;
  for (dd_rowrange i = 0; i < m->rowsize; i++)
    for (dd_colrange j = 0; j < m->colsize; j++) b = std::max(b, bits(m->matrix[i][j]));
  return b;
}

// One double description of m: the minimal other representation, counted.
Counts convert(dd_MatrixPtr m) {
  Counts c;
  dd_ErrorType err = dd_NoError;
  dd_PolyhedraPtr poly = dd_DDMatrix2Poly(m, &err);
  if (err != dd_NoError) {
    dd_WriteErrorMessages(stderr, err);
    if (poly) dd_FreePolyhedra(poly);
    return c;
  }
  bool from_generators = m->representation == dd_Generator;
  dd_MatrixPtr out = from_generators ? dd_CopyInequalities(poly) : dd_CopyGenerators(poly);
  long linear = set_card(out->linset);
  if (from_generators) {
    c.equations = linear;
    c.facets = 0;
    for (dd_rowrange i = 0; i < out->rowsize; i++)
      if (!set_member(i + 1, out->linset) && !positivity(out, i)) c.facets++;
  } else {
    c.lines = linear;
    c.generators = out->rowsize;
  }
  c.pieces = 1;
  c.max_bits = widest(out);
  dd_FreeMatrix(out);
  dd_FreePolyhedra(poly);
  return c;
}

Counts convert_rows(const Rows &s, bool generators) {
  dd_MatrixPtr m = to_cdd(s, generators);
  Counts c = convert(m);
  dd_FreeMatrix(m);
  return c;
}

Rows concatenated(const Rows &a, const Rows &b) {
  Rows s = a;
  s.rows.insert(s.rows.end(), b.rows.begin(), b.rows.end());
  return s;
}

}  // namespace

// cddlib has no incremental operations: a hull (from a polytope and added
// rays, or of two polytopes given by points) or an intersection is one double
// description of the stacked generators or constraints. Hedrona's difference, a
// union of pieces, has no cddlib counterpart here.
Run prepare_cdd(const Instance &instance) {
  static Init init;
  const std::vector<Rows> &ops = instance.operands;
  switch (instance.op) {
    case Op::ToGenerators:
      return [&ops] { return convert_rows(ops[0], false); };
    case Op::ToConstraints:
      return [&ops] { return convert_rows(ops[0], true); };
    case Op::AddRays:
    case Op::Hull: {
      auto all = std::make_shared<Rows>(concatenated(ops[0], ops[1]));
      return [all] { return convert_rows(*all, true); };
    }
    case Op::Intersection: {
      auto all = std::make_shared<Rows>(concatenated(ops[0], ops[1]));
      return [all] { return convert_rows(*all, false); };
    }
    case Op::Difference:
      return Run();
    case Op::HullOfMembers:
    case Op::StepRays:
    case Op::StepHulls:
      return [&ops] { return convert_rows(ops[0], true); };
    case Op::StepConstraints:
    case Op::StepIntersections:
    case Op::StepCuts:
    case Op::StepDifferences:
      return [&ops] { return convert_rows(ops[0], false); };
  }
  return Run();
}

}  // namespace bench
