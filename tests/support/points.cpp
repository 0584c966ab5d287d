/*
 * Brute-force membership and counting over integer points: rows_hold tests a point against
 * constraint rows in 128-bit arithmetic, and for_each_point walks a box like an odometer.
 * count_in_box joins the two by refilling the leading n coordinates of a buffer whose tail holds
 * the fixed parameters, and each count overload passes down its own membership test.
 */
#include "points.h"

namespace testing_support {

bool rows_hold(const Value *const *rows, unsigned count, const Point &x, Value den) {
  const unsigned n = (unsigned)x.size();
  for (unsigned i = 0; i < count; i++) {
    const Value *c = rows[i];
    // Each row is laid out as kind, n coefficients, then constant, and scaling the constant by den
    // tests x / den without dividing. For example, row (1, 2, -3) with x = (1) and den = 2 gives s
    // = -3*2 + 2*1 = -4, so 1/2 fails 2y - 3 >= 0.
    __int128 s = (__int128)c[n + 1] * den;
    for (unsigned j = 0; j < n; j++) s += (__int128)c[j + 1] * x[j];
    // Kind 0 marks an equality, which needs s to be exactly zero; any other kind is an inequality.
    if (c[0] == 0 ? s != 0 : s < 0) return false;
  }
  return true;
}

bool rows_hold(const Rows &rows, const Point &x, Value den) {
  std::vector<const Value *> p;
  for (const Row &r : rows) p.push_back(r.data());
  return rows_hold(p.data(), (unsigned)p.size(), x, den);
}

void for_each_point(unsigned n, int box, const std::function<void(const Point &)> &fn) {
  Point x(n, -box);
  for (;;) {
    fn(x);
    // As a carry, trailing coordinates at box wrap to -box, and the walk ends once every
    // coordinate wraps (at once when n is 0). For example, n = 2 and box = 1 go (-1,-1), (-1,0),
    // (-1,1), (0,-1).
    int j = (int)n - 1;
    while (j >= 0 && x[j] == box) x[j--] = -box;
    if (j < 0) return;
    x[j]++;
  }
}

long count_integer_points(const Rows &constraints, unsigned width, int box) {
  // The width minus the kind and constant columns gives the variable count.
  return count_parametric_points(constraints, width - 2, Point(), box);
}

namespace {

// Counts the points x of [-box, box]^n for which (x, params) passes test.
long count_in_box(unsigned n, const Point &params, int box, const std::function<bool(const Point &)> &test) {
  long count = 0;
  // Parameters are written once; each point then overwrites only the first n entries.
  Point full(n + params.size());
  for (size_t k = 0; k < params.size(); k++) full[n + k] = params[k];
  for_each_point(n, box, [&](const Point &x) {
    for (unsigned j = 0; j < n; j++) full[j] = x[j];
    count += test(full);
  });
  return count;
}

}  // namespace

long count_parametric_points(const Rows &constraints, unsigned n, const Point &params, int box) {
  std::vector<const Value *> rows;
  for (const Row &r : constraints) rows.push_back(r.data());
  return count_in_box(n, params, box,
                      [&](const Point &full) { return rows_hold(rows.data(), (unsigned)rows.size(), full); });
}

long count_parametric_points(const Polyhedron *P, unsigned n, const Point &params, int box) {
  return count_in_box(n, params, box, [&](const Point &full) { return holds(P, full); });
}

long count_parametric_domain_points(const Polyhedron *D, unsigned n, const Point &params, int box) {
  return count_in_box(n, params, box, [&](const Point &full) { return domain_holds(D, full); });
}

}  // namespace testing_support
