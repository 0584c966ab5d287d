// Brute-force oracle of the Z-polyhedron tests: the integer points of
// lattice unions and Z-domains (enumerated from each polyhedron's bounding
// box and its constraints, mapped through the lattice by hand), and random
// lattices and Z-polyhedra of small entries.
#ifndef HEDRONA_TESTS_ZPOLY_SUPPORT_H
#define HEDRONA_TESTS_ZPOLY_SUPPORT_H

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "hedrona/zpolyhedron.h"
#include "points.h"
#include "testing.h"

namespace zpoly_testing {

using namespace testing_support;
using PointSet = std::set<Point>;

inline MatrixOwner lattice(const Rows &rows) { return make_matrix(rows, (unsigned)rows.size()); }

// The homogeneous matrix M applied to (z, 1), divided by the corner.
inline Point map_point(const Matrix *M, const Point &z) {
  const unsigned d = M->NbRows - 1;
  Point x(d);
  for (unsigned i = 0; i < d; i++) {
    __int128 s = M->p[i][M->NbColumns - 1];
    for (unsigned j = 0; j < z.size(); j++) s += (__int128)M->p[i][j] * z[j];
    x[i] = (Value)(s / M->p[d][M->NbColumns - 1]);
  }
  return x;
}

// Integer points of one bounded polyhedron, from the box of its vertices.
inline std::vector<Point> polytope_points(Polyhedron *Q) {
  std::vector<Point> points;
  Polyhedron_Complete(Q, POLY_NEED_GENERATORS);
  if (emptyQ(Q)) return points;
  const unsigned d = Q->Dimension;
  Point lo(d, 0), hi(d, 0);
  for (unsigned r = 0; r < Q->NbRays; r++) {
    const Value *ray = Q->Rays[r];
    if (ray[0] == 0 || ray[d + 1] == 0) {
      ADD_FAILURE() << "unbounded polyhedron";
      return points;
    }
    for (unsigned j = 0; j < d; j++) {
      const Value f = ray[j + 1] >= 0 ? ray[j + 1] / ray[d + 1] : -((-ray[j + 1] + ray[d + 1] - 1) / ray[d + 1]);
      const Value c = ray[j + 1] >= 0 ? (ray[j + 1] + ray[d + 1] - 1) / ray[d + 1] : -(-ray[j + 1] / ray[d + 1]);
      if (r == 0 || f < lo[j]) lo[j] = f;
      if (r == 0 || c > hi[j]) hi[j] = c;
    }
  }
  Point z = lo;
  for (;;) {
    if (holds(Q, z)) points.push_back(z);
    unsigned j = 0;
    while (j < d && z[j] == hi[j]) z[j] = lo[j], j++;
    if (j == d) break;
    z[j]++;
  }
  return points;
}

// The points of each element of a Z-domain, in element order.
inline std::vector<PointSet> element_points(ZPolyhedron *Z) {
  std::vector<PointSet> sets;
  for (; Z; Z = Z->next) {
    PointSet s;
    if (!Lattice_IsEmpty(Z->lattice))
      for (Polyhedron *Q = Z->polyhedron; Q; Q = Q->next)
        for (const Point &z : polytope_points(Q)) s.insert(map_point(Z->lattice, z));
    sets.push_back(s);
  }
  return sets;
}

inline PointSet points_of(ZPolyhedron *Z) {
  PointSet all;
  for (const PointSet &s : element_points(Z)) all.insert(s.begin(), s.end());
  return all;
}

// No point lies in two elements.
inline bool elements_disjoint(ZPolyhedron *Z) {
  size_t total = 0;
  for (const PointSet &s : element_points(Z)) total += s.size();
  return total == points_of(Z).size();
}

inline size_t element_count(const ZPolyhedron *Z) {
  size_t n = 0;
  for (; Z; Z = Z->next) n++;
  return n;
}

inline size_t union_count(const LatticeUnion *U) {
  size_t n = 0;
  for (; U; U = U->next) n++;
  return n;
}

// d x d determinant, d <= 3, exactly.
inline __int128 det(const std::vector<std::vector<__int128>> &a) {
  const size_t d = a.size();
  if (d == 0) return 1;
  if (d == 1) return a[0][0];
  if (d == 2) return a[0][0] * a[1][1] - a[0][1] * a[1][0];
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

inline std::vector<std::vector<__int128>> linear_part(const Matrix *M) {
  const unsigned d = M->NbRows - 1;
  std::vector<std::vector<__int128>> a(d, std::vector<__int128>(d));
  for (unsigned i = 0; i < d; i++)
    for (unsigned j = 0; j < d; j++) a[i][j] = M->p[i][j];
  return a;
}

// Membership in {A.z + t} (A invertible) by Cramer's rule.
inline bool in_lattice(const Matrix *L, const Point &x) {
  const unsigned d = L->NbRows - 1;
  auto A = linear_part(L);
  const __int128 D = det(A);
  for (unsigned j = 0; j < d; j++) {
    auto Aj = A;
    for (unsigned i = 0; i < d; i++) Aj[i][j] = (__int128)x[i] - L->p[i][d];
    if (det(Aj) % D != 0) return false;
  }
  return true;
}

// A random homogeneous lattice [[A, t], [0, 1]] of dimension d, A invertible
// with entries in [-2, 2] and |det A| <= 6.
inline MatrixOwner random_lattice(std::mt19937 &rng, unsigned d) {
  std::uniform_int_distribution<int> entry(-2, 2), shift(-2, 2);
  for (;;) {
    MatrixOwner L(Matrix_Alloc(d + 1, d + 1));
    for (unsigned i = 0; i < d; i++) {
      for (unsigned j = 0; j < d; j++) L->p[i][j] = entry(rng);
      L->p[i][d] = shift(rng);
    }
    L->p[d][d] = 1;
    const __int128 D = det(linear_part(L.get()));
    if (D != 0 && D <= 6 && D >= -6) return L;
  }
}

// A random element on a random lattice, its polyhedron a polytope in
// [-2, 2]^d (possibly empty).
inline ZDomainOwner random_element(std::mt19937 &rng, unsigned d) {
  MatrixOwner L = random_lattice(rng, d);
  DomainOwner P = random_polytope(rng, d, 2, 2);
  return ZDomainOwner(ZPolAlloc(L.get(), P.get()));
}

// One or two random elements linked into a Z-domain.
inline ZDomainOwner random_zdomain(std::mt19937 &rng, unsigned d) {
  ZDomainOwner Z = random_element(rng, d);
  if (rng() % 2) Z->next = random_element(rng, d).release();
  return Z;
}

}  // namespace zpoly_testing

#endif
