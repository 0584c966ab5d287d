// Helpers of the compression tests: assertion-report patterns, lattice
// membership, and the points of a compressed system mapped back.
#ifndef HEDRONA_TESTS_COMPRESS_TESTING_H
#define HEDRONA_TESTS_COMPRESS_TESTING_H

#include <optional>
#include <string>
#include <vector>

#include "hedrona/compress.h"
#include "points.h"
#include "testing.h"

namespace compress_testing {

using namespace testing_support;

// The platform's assertion report for the documented expression and
// prototype, as an extended regular expression.
inline std::string assertion_report(const std::string &prototype, const std::string &expression) {
  auto quote = [](const std::string &s) {
    std::string out;
    for (char c : s) {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
      out += c;
    }
    return out;
  };
  return quote(prototype) + ": Assertion `" + quote(expression) + "' failed";
}

inline std::vector<unsigned> as_vector(const unsigned *a, unsigned n) { return std::vector<unsigned>(a, a + n); }

// The list elimParms as a vector (count first).
inline std::vector<unsigned> list_of(const unsigned *list) { return as_vector(list, list[0] + 1); }

// The integer k with L.k + t = y for the homogeneous lattice lat (lower
// triangular L with a non-zero diagonal), or nothing when y is not on it.
inline std::optional<Point> lattice_coordinates(const Matrix *lat, const Point &y) {
  const unsigned q = lat->NbRows - 1;
  Point k(q);
  for (unsigned i = 0; i < q; i++) {
    __int128 rest = (__int128)y[i] - lat->p[i][q];
    for (unsigned j = 0; j < i; j++) rest -= (__int128)lat->p[i][j] * k[j];
    for (unsigned j = i + 1; j < q; j++)
      if (lat->p[i][j] != 0) ADD_FAILURE() << "lattice basis not lower triangular";
    const Value d = lat->p[i][i];
    if (d == 0 || rest % d != 0) return std::nullopt;
    k[i] = (Value)(rest / d);
  }
  return k;
}

// y = L.k + t.
inline Point lattice_point(const Matrix *lat, const Point &k) {
  const unsigned q = lat->NbRows - 1;
  Point y(q);
  for (unsigned i = 0; i < q; i++) {
    __int128 s = lat->p[i][q];
    for (unsigned j = 0; j < q; j++) s += (__int128)lat->p[i][j] * k[j];
    y[i] = (Value)s;
  }
  return y;
}

}  // namespace compress_testing

#endif
