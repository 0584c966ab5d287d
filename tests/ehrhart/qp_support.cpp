/*
 * Builds evalues for the tests and evaluates them exactly, apart from the library's own evaluator.
 * cst and node make constants and nodes, a node taking over its entries; copy deep-copies, and
 * text prints through evalue_print with the parameters named n, m, p, q. exact_value walks
 * polynomial and periodic nodes in reduced 128-bit rationals, reading parameter k at point[k - 1].
 * random_tree recurses one node per level of a Shape down to reduced constant leaves.
 */
#include "qp_support.h"

#include "testing.h"

namespace qp {

const char *const kNames[] = {"n", "m", "p", "q"};

// The fraction is stored as given, unreduced: cst(2, 4) keeps 2/4.
evalue cst(Value num, Value d) {
  evalue e;
  e.d = d;
  e.num = num;
  return e;
}

evalue node(int kind, int param, const std::vector<evalue> &entries) {
  evalue e = empty();
  e.node = enode_alloc(kind, (int)entries.size(), param);
  // Entries are copied shallowly into arr, so their subtrees now belong to the node; if
  // enode_alloc gives null, none are stored.
  for (size_t i = 0; e.node && i < entries.size(); i++) e.node->arr[i] = entries[i];
  return e;
}

evalue copy(const evalue &e) {
  if (e.d != 0) return e;
  evalue c = empty();
  c.node = enode_copy(e.node);
  return c;
}

std::string text(const evalue &e) {
  return testing_support::print_to_string([&](FILE *out) { evalue_print(out, &e, kNames); });
}

namespace {
// Euclid on absolute values; gcd(0, 0) is 0 and gcd(0, 5) is 5, which turns 0/5 into 0/1.
__int128 gcd128(__int128 a, __int128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    __int128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}
}  // namespace

Rational make_rational(__int128 num, __int128 den) {
  // The sign moves to the numerator before reducing: (6, -4) becomes -6/4, then -3/2.
  if (den < 0) num = -num, den = -den;
  __int128 g = gcd128(num, den);
  if (g > 1) num /= g, den /= g;
  return Rational{num, den};
}

Rational operator+(const Rational &a, const Rational &b) {
  return make_rational(a.num * b.den + b.num * a.den, a.den * b.den);
}

Rational operator*(const Rational &a, const Rational &b) { return make_rational(a.num * b.num, a.den * b.den); }

double to_double(const Rational &r) { return (double)r.num / (double)r.den; }

std::string to_string(const Rational &r) {
  return std::to_string((long long)r.num) + "/" + std::to_string((long long)r.den);
}

Rational exact_value(const evalue &e, const std::vector<Value> &point) {
  if (e.d != 0) return make_rational(e.num, e.d);
  const enode *p = e.node;
  if (!p) return Rational{};
  if (p->type == polynomial) {
    Rational sum{}, power{1, 1};
    // x is read only when there is a power to raise, so a length-1 polynomial needs no point
    // entry; coefficients {1, 2} at n = 3 give 1 + 2 * 3 = 7.
    const Rational x = p->length > 1 ? make_rational(point[p->param_index - 1], 1) : Rational{};
    for (int k = 0; k < p->length; k++) {
      sum = sum + exact_value(p->arr[k], point) * power;
      power = power * x;
    }
    return sum;
  }
  if (p->type == periodic) {
    const Value x = point[p->param_index - 1];
    // The double remainder keeps the index in range for negative x: x = -1 with length 3 gives 2.
    return exact_value(p->arr[((x % p->length) + p->length) % p->length], point);
  }
  return Rational{};
}

evalue random_constant(std::mt19937 &rng, Value max_den) {
  std::uniform_int_distribution<Value> num(-9, 9), den(1, max_den);
  return cst(num(rng), den(rng));
}

namespace {
evalue random_level(std::mt19937 &rng, const Shape &shape, size_t level, Value max_den, double zero_bias) {
  std::bernoulli_distribution biased(zero_bias);
  if (level == shape.size()) {
    if (biased(rng)) return cst(0, 1);
    evalue c = random_constant(rng, max_den);
    // Constants built by the arithmetic are reduced; leaves are too, so that
    // structural comparisons compare like with like.
    __int128 n = c.num, d = c.d;
    Rational r = make_rational(n, d);
    return cst((Value)r.num, (Value)r.den);
  }
  const Level &l = shape[level];
  int length = l.length;
  // Polynomial nodes get a random length in 1 .. l.length, periodic ones exactly the period.
  if (l.kind == polynomial) length = std::uniform_int_distribution<int>(1, l.length)(rng);
  std::vector<evalue> entries;
  for (int i = 0; i < length; i++) {
    // With probability zero_bias a periodic entry repeats an earlier one as a deep copy, so no two
    // entries share a subtree.
    if (l.kind == periodic && i > 0 && biased(rng))
      entries.push_back(copy(entries[std::uniform_int_distribution<int>(0, i - 1)(rng)]));
    else
      entries.push_back(random_level(rng, shape, level + 1, max_den, zero_bias));
  }
  return node(l.kind, l.param, entries);
}
}  // namespace

evalue random_tree(std::mt19937 &rng, const Shape &shape, Value max_den, double zero_bias) {
  return random_level(rng, shape, 0, max_den, zero_bias);
}

Shape random_shape(std::mt19937 &rng) {
  std::uniform_int_distribution<int> period(1, 4);
  switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0:
      return {{polynomial, 1, 4}};
    case 1:
      return {{periodic, 1, period(rng)}};
    case 2:
      return {{polynomial, 1, 3}, {periodic, 2, period(rng)}};
    case 3:
      return {{polynomial, 1, 3}, {periodic, 2, period(rng)}, {polynomial, 3, 3}};
    default:
      return {{periodic, 2, period(rng)}, {periodic, 1, period(rng)}, {polynomial, 3, 2}};
  }
}

std::vector<std::vector<Value>> random_points(std::mt19937 &rng, int count, int range) {
  std::uniform_int_distribution<Value> coordinate(-range, range);
  std::vector<std::vector<Value>> points;
  // Three coordinates, one for each of the parameters 1..3 that random_shape uses.
  for (int i = 0; i < count; i++) points.push_back({coordinate(rng), coordinate(rng), coordinate(rng)});
  return points;
}

}  // namespace qp
