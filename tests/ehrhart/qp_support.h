// Quasi-polynomials for the tests: builders of small trees, their printed
// text, an exact rational evaluator independent of the library's, and random
// trees of a fixed shape (so that eadd accepts any two of them).
#ifndef HEDRONA_TESTS_EHRHART_QP_SUPPORT_H
#define HEDRONA_TESTS_EHRHART_QP_SUPPORT_H

#include <random>
#include <string>
#include <vector>

#include "hedrona/ehrhart.h"

namespace qp {

using namespace hedrona;

// Builders. The node builders take over the trees of their entries.
evalue cst(Value num, Value d = 1);
evalue node(int kind, int param, const std::vector<evalue> &entries);
inline evalue poly(int param, const std::vector<evalue> &coefficients) {  // arr[0] first
  return node(polynomial, param, coefficients);
}
inline evalue per(int param, const std::vector<evalue> &entries) { return node(periodic, param, entries); }
inline evalue vec(const std::vector<evalue> &entries) { return node(vector, 0, entries); }
inline evalue empty() {
  evalue e;
  e.d = 0;
  e.node = nullptr;
  return e;
}
// A deep copy.
evalue copy(const evalue &e);

// evalue_print with the parameters named n, m, p, q.
std::string text(const evalue &e);
extern const char *const kNames[];

// Exact rationals in 128 bits, always reduced with a positive denominator.
struct Rational {
  __int128 num = 0;
  __int128 den = 1;
};
Rational make_rational(__int128 num, __int128 den);
Rational operator+(const Rational &a, const Rational &b);
Rational operator*(const Rational &a, const Rational &b);
inline bool operator==(const Rational &a, const Rational &b) { return a.num == b.num && a.den == b.den; }
double to_double(const Rational &r);
std::string to_string(const Rational &r);

// The value of e at point (parameter k at index k-1) by the definition:
// sum of arr[k] * x^k, arr[x mod length], vectors and empty values 0.
Rational exact_value(const evalue &e, const std::vector<Value> &point);

// One level of a random shape: kind, parameter, and for periodic levels the
// period (every node of the level has it); polynomial levels get a random
// length in 1 .. max_length per node.
struct Level {
  int kind;
  int param;
  int length;
};
using Shape = std::vector<Level>;

// A random tree of the given shape with constant leaves num/den, num in
// [-9, 9], den in [1, max_den]. zero_bias > 0 makes leaves 0 and periodic
// entries repeat with that probability (material for the reduction).
evalue random_tree(std::mt19937 &rng, const Shape &shape, Value max_den = 4, double zero_bias = 0.0);
evalue random_constant(std::mt19937 &rng, Value max_den = 4);
// A few shapes over parameters 1..3 in which any two trees can be added.
Shape random_shape(std::mt19937 &rng);
// Random parameter vectors of 3 entries in [-range, range].
std::vector<std::vector<Value>> random_points(std::mt19937 &rng, int count, int range = 9);

}  // namespace qp

#endif
