/*
 * Checks the structural invariants of polyhedra and returns the first one broken as a message, or
 * an empty string. polyhedron_fault works in stages and stops at the first failure: flags and
 * counts, row kinds and optional primitivity, then whether every generator satisfies every
 * constraint. It then checks that equalities and lines are independent, using exact fraction-free
 * elimination in __int128, and finally that both systems are minimal, using saturation sets.
 * same_set_fault tests two polyhedra for mutual containment. assert_domain_well_formed applies
 * polyhedron_fault to each member of a union and aborts with a printed record on the first fault.
 */
#include "invariants.h"

#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "arith/assertion.h"

namespace hedrona_internal {

namespace {

// A message built with <<, converted to the string of the fault.
class Fault {
 public:
  // Any type that a std::ostringstream accepts can be appended, and each call returns the same
  // Fault, so a whole message chains in one expression.
  template <class T>
  Fault &operator<<(const T &x) {
    text_ << x;
    return *this;
  }
  // Lets a Fault expression be returned directly from functions whose result is std::string.
  operator std::string() const { return text_.str(); }

 private:
  std::ostringstream text_;
};

using Int = __int128;

// Works on absolute values, so the result is never negative; gcd(0, x) is |x| and gcd(0, 0) is 0,
// which lets rank_of and primitive_row start from g = 0.
Int gcd128(Int a, Int b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Rank of rows restricted to columns [from, to), by fraction-free elimination
// with rows kept primitive (the entries of the test systems stay small).
int rank_of(std::vector<std::vector<Int>> rows, unsigned from, unsigned to) {
  int rank = 0;
  // The rows arrive by value and serve as scratch. The loop stops once every row holds a pivot, so
  // the rank never exceeds the row count.
  for (unsigned c = from; c < to && rank < (int)rows.size(); c++) {
    int pivot = -1;
    for (int i = rank; i < (int)rows.size(); i++)
      if (rows[i][c] != 0) {
        pivot = i;
        break;
      }
    if (pivot < 0) continue;
    std::swap(rows[pivot], rows[rank]);
    for (int i = rank + 1; i < (int)rows.size(); i++) {
      if (rows[i][c] == 0) continue;
      Int a = rows[rank][c], b = rows[i][c];
      Int g = 0;
      for (unsigned k = from; k < to; k++) {
        // Cross-multiplication clears column c without division: a pivot entry of 2 and an entry
        // of 3 give 2*row_i - 3*pivot_row, which is 0 at c.
        rows[i][k] = a * rows[i][k] - b * rows[rank][k];
        g = gcd128(g, rows[i][k]);
      }
      // Dividing by the gcd of the updated row keeps entries from growing with each step; the
      // division is exact and does not change the rank.
      if (g > 1)
        for (unsigned k = from; k < to; k++) rows[i][k] /= g;
    }
    rank++;
  }
  return rank;
}

// Copies count rows, starting at row first, into 128-bit rows of width entries for rank_of.
std::vector<std::vector<Int>> widen(Value *const *rows, unsigned first, unsigned count, unsigned width) {
  std::vector<std::vector<Int>> out;
  for (unsigned i = first; i < first + count; i++) out.emplace_back(rows[i], rows[i] + width);
  return out;
}

std::string row_text(const Value *row, unsigned width) {
  std::ostringstream s;
  s << "[";
  for (unsigned j = 0; j < width; j++) s << (j ? " " : "") << row[j];
  s << "]";
  return s.str();
}

// Column 0, the kind, is left out. A row whose other columns are all zero has gcd 0 and counts as
// not primitive.
bool primitive_row(const Value *row, unsigned width) {
  Int g = 0;
  for (unsigned j = 1; j < width; j++) g = gcd128(g, row[j]);
  return g == 1;
}

// Subset test on saturation sets held as bool vectors.
bool subset(const std::vector<bool> &a, const std::vector<bool> &b) {
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] && !b[i]) return false;
  return true;
}

// Only the constraint system is checked: no generators may be present, kind 0 rows come first and
// number NbEquations, kind 1 rows follow, and the equalities must be independent.
std::string constraints_only_fault(const Polyhedron *P) {
  const unsigned width = P->Dimension + 2;
  if (P->NbRays != 0 || P->Rays != nullptr) return Fault() << "constraints-only polyhedron with generators";
  if (P->NbEquations > P->NbConstraints) return Fault() << "more equalities than constraints";
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    Value kind = P->Constraints[i][0];
    if (kind != (i < P->NbEquations ? 0 : 1))
      return Fault() << "constraint " << i << " has kind " << kind << ": " << row_text(P->Constraints[i], width);
  }
  // The rank leaves out column 0 but keeps the constant column, so an equality such as 1 = 0
  // counts as independent.
  if (rank_of(widen(P->Constraints, 0, P->NbEquations, width), 1, width) != (int)P->NbEquations)
    return Fault() << "dependent equalities";
  return "";
}

// The canonical empty polyhedron of dimension n has n + 1 equalities that form the identity on
// columns 1..n+1, and no lines. For n = 1 the rows are [0 1 0] and [0 0 1], the last reading 1 =
// 0.
bool is_empty_form(const Polyhedron *P) {
  const unsigned n = P->Dimension;
  if (P->NbConstraints != n + 1 || P->NbEquations != n + 1 || P->NbLines != 0) return false;
  for (unsigned i = 0; i <= n; i++)
    for (unsigned j = 0; j < n + 2; j++)
      if (P->Constraints[i][j] != (j == i + 1 ? 1 : 0)) return false;
  return true;
}

// Column 0, the kind, is skipped, so rows of every kind combine alike; each product is taken in
// Int.
Int scalar_product(const Value *constraint, const Value *generator, unsigned width) {
  Int s = 0;
  for (unsigned j = 1; j < width; j++) s += (Int)constraint[j] * generator[j];
  return s;
}

}  // namespace

std::string polyhedron_fault(const Polyhedron *P, unsigned primitive) {
  if (!P) return Fault() << "null polyhedron";
  const unsigned n = P->Dimension, width = n + 2;
  if (P->flags == POLY_CONSTRAINTS_ONLY) return constraints_only_fault(P);
  // Flags 0: both systems valid without tracking (the direct image).
  if (P->flags != POLY_BOTH_VALID && P->flags != 0) return Fault() << "flags " << P->flags;
  if (P->NbEquations > P->NbConstraints || P->NbLines > P->NbRays)
    return Fault() << "counts of equalities or lines exceed their systems";
  // With no generators the only accepted shape is the canonical empty form; none of the minimality
  // tests apply.
  if (P->NbRays == 0) {
    if (!is_empty_form(P)) return Fault() << "no generators, but not the canonical empty form";
    return "";
  }

  // Kinds, order and primitivity.
  for (unsigned i = 0; i < P->NbConstraints; i++) {
    const Value *c = P->Constraints[i];
    if (c[0] != (i < P->NbEquations ? 0 : 1))
      return Fault() << "constraint " << i << " has kind " << c[0] << ": " << row_text(c, width);
    if ((primitive & kPrimitiveConstraints) && !primitive_row(c, width))
      return Fault() << "constraint " << i << " not primitive: " << row_text(c, width);
  }
  bool vertex = false;
  for (unsigned i = 0; i < P->NbRays; i++) {
    const Value *r = P->Rays[i];
    bool line = i < P->NbLines;
    // Kind 0 is a line and 1 a ray or vertex. The last column is the denominator: never negative,
    // and 0 for a line.
    if (r[0] != (line ? 0 : 1) || r[n + 1] < 0 || (line && r[n + 1] != 0))
      return Fault() << "generator " << i << " malformed: " << row_text(r, width);
    if (r[n + 1] > 0) vertex = true;
    if ((primitive & kPrimitiveGenerators) && !primitive_row(r, width))
      return Fault() << "generator " << i << " not primitive: " << row_text(r, width);
  }
  // A nonempty polyhedron needs at least one vertex, meaning a generator with a positive
  // denominator.
  if (!vertex) return Fault() << "no vertex";

  // Every generator satisfies every constraint.
  for (unsigned i = 0; i < P->NbConstraints; i++)
    for (unsigned k = 0; k < P->NbRays; k++) {
      Int s = scalar_product(P->Constraints[i], P->Rays[k], width);
      // A line can be followed both ways and an equality holds both ways, so either one requires a
      // product of exactly zero; otherwise the product only needs to be non-negative.
      bool must_saturate = i < P->NbEquations || k < P->NbLines;
      if (must_saturate ? s != 0 : s < 0)
        return Fault() << "generator " << row_text(P->Rays[k], width) << " violates constraint "
                       << row_text(P->Constraints[i], width);
    }

  // Bases of equalities and lines.
  if (rank_of(widen(P->Constraints, 0, P->NbEquations, width), 1, width) != (int)P->NbEquations)
    return Fault() << "dependent equalities";
  // Line rows are ranked without their last column, which is zero on every line anyway.
  if (rank_of(widen(P->Rays, 0, P->NbLines, width), 1, width - 1) != (int)P->NbLines)
    return Fault() << "dependent lines";
  if (P->NbEquations + P->NbLines > n) return Fault() << "equalities and lines exceed n";
  // dim is the dimension of the pointed part. For example, n = 3 with one equality and one line
  // leaves dim = 1.
  const unsigned dim = n - P->NbEquations - P->NbLines;

  // Saturation sets over the inequalities and the non-line generators.
  const unsigned ni = P->NbConstraints - P->NbEquations, ng = P->NbRays - P->NbLines;
  // A pointed part of dimension dim needs at least dim + 1 rays and vertices to be spanned.
  if (ng < dim + 1) return Fault() << ng << " rays and vertices for a pointed part of dimension " << dim;
  std::vector<std::vector<bool>> by_constraint(ni, std::vector<bool>(ng));
  std::vector<std::vector<bool>> by_generator(ng, std::vector<bool>(ni));
  for (unsigned i = 0; i < ni; i++)
    for (unsigned k = 0; k < ng; k++) {
      bool sat = scalar_product(P->Constraints[P->NbEquations + i], P->Rays[P->NbLines + k], width) == 0;
      by_constraint[i][k] = by_generator[k][i] = sat;
    }
  for (unsigned i = 0; i < ni; i++) {
    unsigned count = 0;
    for (bool s : by_constraint[i]) count += s;
    const Value *c = P->Constraints[P->NbEquations + i];
    // A facet is saturated by at least dim generators but not by all of them; an inequality
    // saturated by every generator would be an implicit equality.
    if (count < dim || count == ng)
      return Fault() << "inequality " << row_text(c, width) << " saturated by " << count << " of " << ng
                     << " generators (dimension " << dim << ")";
    // In a minimal system no inequality's saturation set lies inside another's; containment marks
    // the smaller one as redundant.
    for (unsigned j = 0; j < ni; j++)
      if (j != i && subset(by_constraint[i], by_constraint[j]))
        return Fault() << "inequality " << row_text(c, width) << " is redundant beside "
                       << row_text(P->Constraints[P->NbEquations + j], width);
  }
  for (unsigned k = 0; k < ng; k++) {
    unsigned count = 0;
    for (bool s : by_generator[k]) count += s;
    const Value *r = P->Rays[P->NbLines + k];
    // An extreme generator saturates at least dim inequalities. A ray, whose last column is 0, may
    // not saturate all of them.
    if (count < dim || (r[n + 1] == 0 && count == ni))
      return Fault() << "generator " << row_text(r, width) << " saturates " << count << " inequalities (dimension "
                     << dim << ")";
    for (unsigned j = 0; j < ng; j++)
      if (j != k && subset(by_generator[k], by_generator[j]))
        return Fault() << "generator " << row_text(r, width) << " is redundant beside "
                       << row_text(P->Rays[P->NbLines + j], width);
  }
  return "";
}

std::string same_set_fault(const Polyhedron *A, const Polyhedron *B) {
  if (!A || !B) return Fault() << "null polyhedron";
  if (A->Dimension != B->Dimension) return Fault() << "different dimensions";
  // Two empty polyhedra pass this test and, having no generators, also pass the loops below, so
  // they compare equal.
  if ((A->NbRays == 0) != (B->NbRays == 0)) return Fault() << "one is empty and the other is not";
  const unsigned width = A->Dimension + 2;
  // Checking both directions shows that each polyhedron lies inside the other, which makes them
  // the same set.
  for (const auto &[X, Y] : {std::pair{A, B}, std::pair{B, A}})
    for (unsigned i = 0; i < Y->NbConstraints; i++)
      for (unsigned k = 0; k < X->NbRays; k++) {
        Int s = scalar_product(Y->Constraints[i], X->Rays[k], width);
        bool must_saturate = i < Y->NbEquations || k < X->NbLines;
        if (must_saturate ? s != 0 : s < 0)
          return Fault() << "generator " << row_text(X->Rays[k], width) << " violates "
                         << row_text(Y->Constraints[i], width);
      }
  return "";
}

namespace {

// Entries this large suggest that the kernel's unchecked (wrapping)
// arithmetic may have wrapped, which the library allows; such results are
// not held to the invariants.
constexpr Value kCheckedMagnitude = (Value)1 << 40;

// The bounds are strict: any entry of magnitude 2^40 or more excludes the whole member.
bool small_entries(Value *const *rows, unsigned count, unsigned width) {
  for (unsigned i = 0; i < count; i++)
    for (unsigned j = 0; j < width; j++)
      if (rows[i][j] >= kCheckedMagnitude || rows[i][j] <= -kCheckedMagnitude) return false;
  return true;
}

}  // namespace

bool well_formed_generator_rows(const Matrix *M) {
  const unsigned last = M->NbColumns - 1;
  for (unsigned i = 0; i < M->NbRows; i++) {
    const Value *r = M->p[i];
    if ((r[0] != 0 && r[0] != 1) || r[last] < 0 || (r[0] == 0 && r[last] != 0)) return false;
  }
  return true;
}

void assert_domain_well_formed(const Polyhedron *D, const char *file, unsigned line, const char *function) {
  // The checker's own storage may fail where the caller's did not (tests
  // that fail allocations on purpose); nothing is asserted then.
  try {
    for (const Polyhedron *P = D; P; P = P->next) {
      // A member with a large entry is skipped and the next member is still checked.
      const unsigned width = P->Dimension + 2;
      if (!small_entries(P->Constraints, P->NbConstraints, width) || !small_entries(P->Rays, P->NbRays, width))
        continue;
      const std::string fault = polyhedron_fault(P);
      if (fault.empty()) continue;
      fprintf(stderr, "ill-formed polyhedron: %s\n", fault.c_str());
      // Polyhedron_Print takes a non-const pointer; print_domain only reads the record.
      Polyhedron_Print(stderr, "%4ld ", const_cast<Polyhedron *>(P));
      // __assert_fail is the routine behind the C library's assert. It reports the caller's file,
      // line and function rather than this one, then aborts.
      __assert_fail("polyhedron_fault(P).empty()", file, line, function);
    }
  } catch (const std::bad_alloc &) {
  }
}

}  // namespace hedrona_internal
