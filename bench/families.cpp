#include "families.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <set>

#include "hedrona/matrix.h"

namespace bench {
namespace {

using Row = std::vector<long>;

// splitmix64: fully specified, so the random families are the same on every
// platform (the standard distributions are not).
struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  long uniform(long lo, long hi) { return lo + (long)(next() % (uint64_t)(hi - lo + 1)); }
};

uint64_t seed_of(const std::string &name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

Row inequality(const Row &a, long constant) {
  Row r{1};
  r.insert(r.end(), a.begin(), a.end());
  r.push_back(constant);
  return r;
}

Row vertex(const Row &x) {
  Row r{1};
  r.insert(r.end(), x.begin(), x.end());
  r.push_back(1);
  return r;
}

Row unit(unsigned d, unsigned i, long v) {
  Row a(d, 0);
  a[i] = v;
  return a;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
std::string dims(unsigned d) {
  std::string s = "d";
  return s += std::to_string(d);
}

// [0, 1]^d: x_i >= 0 and 1 - x_i >= 0.
Rows cube_constraints(unsigned d) {
  Rows s{d, {}};
  for (unsigned i = 0; i < d; i++) {
    s.rows.push_back(inequality(unit(d, i, 1), 0));
    s.rows.push_back(inequality(unit(d, i, -1), 1));
  }
  return s;
}

Rows cube_vertices(unsigned d) {
  Rows s{d, {}};
  for (unsigned long m = 0; m < (1ul << d); m++) {
    Row x(d);
    for (unsigned i = 0; i < d; i++) x[i] = (long)((m >> i) & 1);
    s.rows.push_back(vertex(x));
  }
  return s;
}

// |x1| + ... + |xd| <= 1 as its 2^d inequalities 1 - s.x >= 0.
Rows cross_constraints(unsigned d) {
  Rows s{d, {}};
  for (unsigned long m = 0; m < (1ul << d); m++) {
    Row a(d);
    for (unsigned i = 0; i < d; i++) a[i] = ((m >> i) & 1) ? 1 : -1;
    s.rows.push_back(inequality(a, 1));
  }
  return s;
}

Rows cross_vertices(unsigned d) {
  Rows s{d, {}};
  for (unsigned i = 0; i < d; i++) {
    s.rows.push_back(vertex(unit(d, i, 1)));
    s.rows.push_back(vertex(unit(d, i, -1)));
  }
  return s;
}

// The simplices {x >= 0, sum x <= 1} in R^p and R^q, side by side.
Rows simplices_constraints(unsigned p, unsigned q) {
  unsigned d = p + q;
  Rows s{d, {}};
  for (auto [first, size] : {std::pair{0u, p}, std::pair{p, q}}) {
    for (unsigned i = first; i < first + size; i++) s.rows.push_back(inequality(unit(d, i, 1), 0));
    Row a(d, 0);
    for (unsigned i = first; i < first + size; i++) a[i] = -1;
    s.rows.push_back(inequality(a, 1));
  }
  return s;
}

Rows simplices_vertices(unsigned p, unsigned q) {
  Rows s{p + q, {}};
  for (unsigned i = 0; i <= p; i++)
    for (unsigned j = 0; j <= q; j++) {
      Row x(p + q, 0);
      if (i < p) x[i] = 1;
      if (j < q) x[p + j] = 1;
      s.rows.push_back(vertex(x));
    }
  return s;
}

// Parameters of the moment curve, centred on 0 so that the powers stay small.
std::vector<long> moment_parameters(unsigned n) {
  std::vector<long> t(n);
  for (unsigned i = 0; i < n; i++) t[i] = (long)i - (long)(n / 2);
  return t;
}

Rows moment_points(unsigned d, unsigned n) {
  Rows s{d, {}};
  for (long t : moment_parameters(n)) {
    Row x(d);
    long power = 1;
    for (unsigned j = 0; j < d; j++) x[j] = power *= t;
    s.rows.push_back(vertex(x));
  }
  return s;
}

// Facets of the cyclic polytope C(n, d): by Gale's evenness condition, the
// d-subsets S of the points such that any two points outside S are separated
// by an even number of points of S. The facet through the points t_i, i in S,
// is p(t) = prod (t - t_i) >= 0 (or <= 0) read as a linear form in the
// coordinates (t, t^2, ..., t^d); p is monic, so the row is primitive.
Rows cyclic_facets(unsigned d, unsigned n) {
  std::vector<long> t = moment_parameters(n);
  Rows s{d, {}};
  std::vector<unsigned> subset(d);
  std::iota(subset.begin(), subset.end(), 0u);
  for (;;) {
    std::vector<bool> in(n, false);
    for (unsigned i : subset) in[i] = true;
    bool even = true;
    int between = -1;  // members since the last non-member; -1 before the first
    for (unsigned i = 0; i < n && even; i++) {
      if (in[i]) {
        if (between >= 0) between++;
      } else {
        if (between > 0 && between % 2 != 0) even = false;
        between = 0;
      }
    }
    if (even) {
      std::vector<long> c{1};  // coefficients of p, constant first
      for (unsigned i : subset) {
        std::vector<long> next(c.size() + 1, 0);
        for (size_t k = 0; k < c.size(); k++) {
          next[k + 1] += c[k];
          next[k] -= t[i] * c[k];
        }
        c = next;
      }
      unsigned outside = 0;
      while (in[outside]) outside++;
      long value = 0;
      for (size_t k = c.size(); k-- > 0;) value = value * t[outside] + c[k];
      long sign = value > 0 ? 1 : -1;
      Row a(d);
      for (unsigned j = 0; j < d; j++) a[j] = sign * c[j + 1];
      s.rows.push_back(inequality(a, sign * c[0]));
    }
    int k = (int)d - 1;
    while (k >= 0 && subset[k] == n - d + (unsigned)k) k--;
    if (k < 0) break;
    subset[k]++;
    for (unsigned j = (unsigned)k + 1; j < d; j++) subset[j] = subset[j - 1] + 1;
  }
  return s;
}

long gcd_of(const Row &a) {
  long g = 0;
  for (long v : a) g = std::gcd(g, v);
  return g;
}

// f random half-spaces b - a.x >= 0, each at distance about radius from the
// origin: a has entries in [-4, 4] (distinct primitive normals), b is
// radius * |a| rounded. Most of them are facets.
Rows sphere_constraints(unsigned d, unsigned f, long radius, const std::string &name) {
  Rng rng{seed_of(name)};
  Rows s{d, {}};
  std::set<Row> seen;
  while (s.rows.size() < f) {
    Row a(d);
    for (long &v : a) v = rng.uniform(-4, 4);
    if (gcd_of(a) != 1 || !seen.insert(a).second) continue;
    double norm = std::sqrt((double)std::inner_product(a.begin(), a.end(), a.begin(), 0l));
    Row neg(d);
    for (unsigned i = 0; i < d; i++) neg[i] = -a[i];
    s.rows.push_back(inequality(neg, std::lround((double)radius * norm)));
  }
  return s;
}

// Every integer point x with |x|^2 = r2.
void sphere_points_from(unsigned d, long r2, Row &x, unsigned i, Rows &s) {
  if (i == d) {
    if (r2 == 0) s.rows.push_back(vertex(x));
    return;
  }
  for (long v = -(long)std::sqrt((double)r2); v * v <= r2; v++) {
    x[i] = v;
    sphere_points_from(d, r2 - v * v, x, i + 1, s);
  }
}

Rows sphere_points(unsigned d, long r2) {
  Rows s{d, {}};
  Row x(d);
  sphere_points_from(d, r2, x, 0, s);
  return s;
}

// n random integer points of [-b, b]^d; most are not vertices of the hull.
Rows box_points(unsigned d, unsigned n, long b, const std::string &name) {
  Rng rng{seed_of(name)};
  Rows s{d, {}};
  for (unsigned k = 0; k < n; k++) {
    Row x(d);
    for (long &v : x) v = rng.uniform(-b, b);
    s.rows.push_back(vertex(x));
  }
  return s;
}

// The same constraints describing the polytope moved by the vector shift.
Rows translated(Rows s, const Row &shift) {
  for (Row &r : s.rows)
    for (unsigned j = 0; j < s.dim; j++) r[s.dim + 1] -= r[j + 1] * shift[j];
  return s;
}

// Two random sphere polytopes of radius 3, the second moved by (2, 1, 0, ...)
// so that they overlap in part.
std::vector<Rows> sphere_pair(unsigned d, unsigned f, const std::string &name) {
  Row shift(d, 0);
  shift[0] = 2;
  shift[1] = 1;
  return {sphere_constraints(d, f, 3, name + "#1"), translated(sphere_constraints(d, f, 3, name + "#2"), shift)};
}

// The points split in two halves: a starting polytope and the rows added to it.
std::vector<Rows> halves(const Rows &points) {
  size_t half = points.rows.size() / 2;
  Rows first{points.dim, {points.rows.begin(), points.rows.begin() + (long)half}};
  Rows second{points.dim, {points.rows.begin() + (long)half, points.rows.end()}};
  return {first, second};
}

void add(std::vector<Instance> &out, Op op, std::string name, Rows rows) {
  out.push_back(Instance{std::move(name), op, {std::move(rows)}});
}

}  // namespace

const char *op_name(Op op) {
  switch (op) {
    case Op::ToGenerators:
      return "to_generators";
    case Op::ToConstraints:
      return "to_constraints";
    case Op::AddRays:
      return "add_rays";
    case Op::Hull:
      return "hull";
    case Op::Intersection:
      return "intersection";
    case Op::Difference:
      return "difference";
    case Op::HullOfMembers:
      return "hull_members";
    case Op::StepConstraints:
      return "step_constraints";
    case Op::StepRays:
      return "step_rays";
    case Op::StepIntersections:
      return "step_intersections";
    case Op::StepCuts:
      return "step_cuts";
    case Op::StepDifferences:
      return "step_differences";
    case Op::StepHulls:
      return "step_hulls";
  }
  return "?";
}

std::string full_name(const Instance &instance) { return std::string(op_name(instance.op)) + "/" + instance.name; }

std::vector<Instance> conversion_instances() {
  std::vector<Instance> v;
  const Op H = Op::ToGenerators, V = Op::ToConstraints;

  for (unsigned d = 10; d <= 15; d++) add(v, H, "cube/" + dims(d), cube_constraints(d));
  for (unsigned d = 7; d <= 11; d++) add(v, H, "cross/" + dims(d), cross_constraints(d));
  for (auto [p, q] : {std::pair{4u, 4u}, {6u, 6u}, {8u, 8u}, {4u, 12u}})
    add(v, H, "simplices/p" + std::to_string(p) + "_q" + std::to_string(q), simplices_constraints(p, q));
  for (auto [d, n] : {std::pair{4u, 16u}, {4u, 24u}, {5u, 14u}, {6u, 12u}})
    add(v, H, "cyclic/" + dims(d) + "_n" + std::to_string(n), cyclic_facets(d, n));
  for (auto [d, f] : {std::pair{6u, 25u}, {6u, 90u}, {7u, 40u}, {7u, 60u}, {8u, 40u}, {9u, 30u}}) {
    std::string name = "sphere/" + dims(d) + "_f" + std::to_string(f);
    add(v, H, name, sphere_constraints(d, f, 3, name));
  }

  for (auto [d, r2] : {std::pair{3u, 101l}, {4u, 27l}, {5u, 11l}, {6u, 6l}})
    add(v, V, "hull_sphere/" + dims(d) + "_r" + std::to_string(r2), sphere_points(d, r2));
  for (auto [d, n] : {std::pair{3u, 400u}, {4u, 200u}, {5u, 80u}, {6u, 40u}}) {
    std::string name = "hull_box/" + dims(d) + "_n" + std::to_string(n);
    add(v, V, name, box_points(d, n, 10, name));
  }
  for (auto [d, n] : {std::pair{4u, 24u}, {5u, 16u}, {6u, 14u}, {8u, 12u}})
    add(v, V, "hull_moment/" + dims(d) + "_n" + std::to_string(n), moment_points(d, n));
  for (unsigned d : {3u, 7u, 10u, 12u}) add(v, V, "hull_cube/" + dims(d), cube_vertices(d));
  for (unsigned d : {3u, 7u, 10u, 12u, 13u}) add(v, V, "hull_cross/" + dims(d), cross_vertices(d));
  for (auto [p, q] : {std::pair{6u, 6u}, {8u, 8u}})
    add(v, V, "hull_simplices/p" + std::to_string(p) + "_q" + std::to_string(q), simplices_vertices(p, q));
  return v;
}

std::vector<Instance> set_operation_instances() {
  std::vector<Instance> v;
  // The first half of the points makes the starting polytope, the second half
  // is added.
  for (auto [d, n] : {std::pair{4u, 200u}, {5u, 80u}, {6u, 40u}}) {
    std::string name = "hull_box/" + dims(d) + "_n" + std::to_string(n);
    v.push_back(Instance{name, Op::AddRays, halves(box_points(d, n, 10, name))});
  }
  v.push_back(Instance{"hull_sphere/d5_r11", Op::AddRays, halves(sphere_points(5, 11))});
  v.push_back(Instance{"hull_cube/d10", Op::AddRays, halves(cube_vertices(10))});
  v.push_back(Instance{"hull_cross/d12", Op::AddRays, halves(cross_vertices(12))});
  // Two clouds of random points, the second moved by (5, 3, 0, ...).
  for (auto [d, n] : {std::pair{4u, 100u}, {5u, 40u}, {6u, 20u}}) {
    std::string name = "box_pair/" + dims(d) + "_n" + std::to_string(n);
    Rows first = box_points(d, n, 10, name + "#1"), second = box_points(d, n, 10, name + "#2");
    for (auto &r : second.rows) {
      r[1] += 5;
      r[2] += 3;
    }
    v.push_back(Instance{name, Op::Hull, {first, second}});
  }
  for (Op op : {Op::Intersection, Op::Difference})
    for (auto [d, f] : {std::pair{5u, 20u}, {6u, 25u}, {7u, 30u}}) {
      std::string name = "sphere_pair/" + dims(d) + "_f" + std::to_string(f);
      v.push_back(Instance{name, op, sphere_pair(d, f, name)});
    }

  // Hulls of points given one point per member, and incremental sequences.
  const Op M = Op::HullOfMembers;
  for (unsigned d : {8u, 9u, 10u, 11u, 12u}) add(v, M, "cube/" + dims(d), cube_vertices(d));
  for (unsigned d : {8u, 12u}) add(v, M, "cross/" + dims(d), cross_vertices(d));
  for (auto [d, r2] : {std::pair{3u, 101l}, {4u, 27l}, {5u, 11l}})
    add(v, M, "sphere/" + dims(d) + "_r" + std::to_string(r2), sphere_points(d, r2));
  for (auto [d, n] : {std::pair{3u, 400u}, {4u, 200u}, {5u, 80u}}) {
    std::string name = "box/" + dims(d) + "_n" + std::to_string(n);
    add(v, M, name, box_points(d, n, 10, "hull_" + name));
  }
  for (auto [d, n] : {std::pair{4u, 24u}, {6u, 14u}}) add(v, M, "moment/" + dims(d) + "_n" + std::to_string(n), moment_points(d, n));
  for (auto [d, f] : {std::pair{6u, 25u}, {7u, 40u}}) {
    std::string name = "sphere/" + dims(d) + "_f" + std::to_string(f);
    add(v, Op::StepConstraints, name, sphere_constraints(d, f, 3, name));
  }
  add(v, Op::StepConstraints, "cross/d8", cross_constraints(8));
  add(v, Op::StepConstraints, "cube/d10", cube_constraints(10));
  add(v, Op::StepRays, "box/d4_n200", box_points(4, 200, 10, "hull_box/d4_n200"));
  add(v, Op::StepRays, "sphere/d4_r27", sphere_points(4, 27));
  add(v, Op::StepRays, "cube/d8", cube_vertices(8));
  for (Op op : {Op::StepIntersections, Op::StepCuts, Op::StepDifferences}) {
    add(v, op, "sphere/d6_f25", sphere_constraints(6, 25, 3, "sphere/d6_f25"));
    add(v, op, "cube/d10", cube_constraints(10));
  }
  add(v, Op::StepHulls, "box/d4_n200", box_points(4, 200, 10, "hull_box/d4_n200"));
  add(v, Op::StepHulls, "sphere/d4_r27", sphere_points(4, 27));
  return v;
}

std::vector<Instance> all_instances() {
  std::vector<Instance> v = conversion_instances();
  for (Instance &i : set_operation_instances()) v.push_back(std::move(i));
  return v;
}

const Instance *find_instance(const std::vector<Instance> &instances, const std::string &full) {
  for (const Instance &i : instances)
    if (full_name(i) == full) return &i;
  return nullptr;
}

Matrix *to_matrix(const Rows &rows) {
  Matrix *m = Matrix_Alloc((unsigned)rows.rows.size(), rows.dim + 2);
  if (!m) return nullptr;
  for (size_t i = 0; i < rows.rows.size(); i++)
    for (unsigned j = 0; j < rows.dim + 2; j++) m->p[i][j] = rows.rows[i][j];
  return m;
}

}  // namespace bench
