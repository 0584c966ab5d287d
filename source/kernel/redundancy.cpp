// Redundancy removal: from the raw double description left by Chernikova to
// a minimal polyhedron. Equalities and lines are found by saturation counts
// and reduced to bases by Gaussian elimination; an inequality (a generator) is
// redundant when another one is saturated by everything that saturates it.
//
// Column 0 of the working rows first counts saturations, then holds a class:
// 0 equality (line), 1 irredundant candidate, 2 redundant.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "holders.h"
#include "saturation.h"
#include "arith/report.h"
#include "arith/protect.h"

using namespace hedrona_kernel;

namespace {

enum : Value { kEquality = 0, kCandidate = 1, kRedundant = 2 };

enum class Outcome { Done, Empty, OutOfMemory };

// The redundancy tests of inequalities and of generators ask, item by item in
// order, whether another item still in the running dominates it; items found
// dominated stop counting. With a dominance relation R that is a preorder,
// this selects exactly the items that nothing dominates strictly and that
// have no equivalent item after them (the last of each class of equivalents
// is never removed, and it dominates everything its class dominates). So the
// answer can be computed by grouping equal keys and searching for strict
// supersets, which is far cheaper than rebuilding a union of saturation rows
// for every item.
//
// Item i has a key (the features it lies on) and is "weak" or not; R(j, i)
// holds when key(j) contains key(i), unless i is weak and j is not.
class Dominance {
 public:
  // n items with keys of kw words each; nf features.
  bool init(unsigned n, unsigned kw, unsigned nf) {
    n_ = n;
    kw_ = kw;
    nf_ = nf;
    iw_ = n / 64 + 1;
    keys_ = take_block<unsigned>((size_t)n * kw);
    columns_ = take_block<uint64_t>((size_t)nf * iw_);
    weak_ = take_block<bool>(n);
    size_ = take_block<unsigned>(n);
    by_size_ = take_block<unsigned>(n);
    order_ = take_block<unsigned>(n);
    hash_ = take_block<uint64_t>(n);
    slot_ = take_block<unsigned>((size_t)kw * 32 + 2);
    buckets_ = 1;
    while (buckets_ < 2 * (size_t)n) buckets_ *= 2;
    head_ = take_block<unsigned>(buckets_);
    next_ = take_block<unsigned>(n);
    group_ = take_block<unsigned>(n);
    scratch_ = take_block<uint64_t>(iw_);
    redundant_ = take_block<bool>(n);
    if (!keys_ || !columns_ || !weak_ || !size_ || !by_size_ || !order_ || !hash_ || !slot_ || !head_ || !next_ ||
        !group_ || !scratch_ || !redundant_)
      return false;
    memset(keys_.get(), 0, (size_t)n * kw * sizeof(unsigned));
    columns_built_ = false;
    for (unsigned i = 0; i < n; i++) weak_[i] = false;
    return true;
  }

  void set(unsigned item, unsigned feature) {
    keys_[(size_t)item * kw_ + feature / 32] |= 1u << (feature % 32);
  }
  void set_weak(unsigned item) { weak_[item] = true; }
  bool redundant(unsigned item) const { return redundant_[item]; }

  HEDRONA_POPCOUNT_CLONES void solve() {
    for (unsigned i = 0; i < n_; i++) {
      unsigned c = 0;
      uint64_t h = 0x9E3779B97F4A7C15ull;
      for (unsigned w = 0; w < kw_; w++) {
        c += popcount32(key(i)[w]);
        h = (h ^ key(i)[w]) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
      }
      size_[i] = c;
      hash_[i] = h;
      redundant_[i] = false;
    }
    // Items from the largest key down, by counting: sizes are at most the
    // bits of a key.
    const unsigned sizes = kw_ * 32 + 1;
    for (unsigned c = 0; c <= sizes; c++) slot_[c] = 0;
    for (unsigned i = 0; i < n_; i++) slot_[sizes - size_[i]]++;
    for (unsigned c = 0, at = 0; c <= sizes; c++) {
      const unsigned here = slot_[c];
      slot_[c] = at;
      at += here;
    }
    for (unsigned i = 0; i < n_; i++) by_size_[slot_[sizes - size_[i]]++] = i;
    // Items chained by key hash, each chain in increasing item order: a class
    // of equal keys lies within one chain. Classes are settled independently
    // of each other, so the order of the chains does not matter.
    const unsigned mask = buckets_ - 1;
    for (unsigned b = 0; b < buckets_; b++) head_[b] = kNone;
    for (unsigned i = n_; i-- > 0;) {
      const unsigned b = (unsigned)(hash_[i] & mask);
      next_[i] = head_[b];
      head_[b] = i;
    }
    for (unsigned b = 0; b < buckets_; b++) {
      unsigned left = 0;
      for (unsigned i = head_[b]; i != kNone; i = next_[i]) order_[left++] = i;
      // Split the chain into classes of equal keys, each in item order; the
      // items of other classes stay behind, in order.
      while (left > 0) {
        const unsigned first = order_[0];
        unsigned members = 0, kept = 0;
        for (unsigned t = 0; t < left; t++) {
          const unsigned j = order_[t];
          if (t == 0 || (hash_[j] == hash_[first] && equal(key(first), key(j))))
            group_[members++] = j;
          else
            order_[kept++] = j;
        }
        left = kept;
        settle_group(group_.get(), members);
      }
    }
  }

 private:
  const unsigned *key(unsigned i) const { return keys_.get() + (size_t)i * kw_; }

  // The count items at group share one key and come in increasing order.
  void settle_group(const unsigned *group, unsigned count) {
    bool has_strong = false, has_weak = false;
    unsigned last_strong = 0, last_weak = 0;
    for (unsigned t = 0; t < count; t++) {
      const unsigned i = group[t];
      if (weak_[i]) {
        has_weak = true;
        last_weak = i;
      } else {
        has_strong = true;
        last_strong = i;
      }
    }
    bool superset_any = false, superset_weak = false;
    strict_supersets(group[0], has_strong, has_weak, superset_any, superset_weak);
    for (unsigned t = 0; t < count; t++) {
      const unsigned i = group[t];
      bool dominated;
      if (weak_[i])
        dominated = superset_weak || i != last_weak;
      else  // a weak item with the same key dominates a strong one
        dominated = superset_any || has_weak || i != last_strong;
      redundant_[i] = dominated;
    }
  }

  // Whether some item has a key strictly containing item i's key (any),
  // and whether a weak one does (weak). The search stops once it has what
  // the group needs.
  void strict_supersets(unsigned i, bool need_any, bool need_weak, bool &any, bool &weak) {
    const unsigned *k = key(i);
    const unsigned size = size_[i];
    any = weak = false;
    auto found = [&](unsigned j) {
      any = true;
      if (weak_[j]) weak = true;
      return (!need_any || any) && (!need_weak || weak);
    };
    // by_size_ runs from the largest key down.
    const unsigned larger = (unsigned)(std::partition_point(by_size_.get(), by_size_.get() + n_,
                                                            [&](unsigned t) { return size_[t] > size; }) -
                                       by_size_.get());
    // Either test the items with more features one by one, or intersect the
    // item sets of this key's features: the cheaper one is taken.
    if (size == 0 || (size_t)larger * kw_ <= (size_t)size * iw_ * 2) {
      for (unsigned t = 0; t < larger; t++) {
        unsigned j = by_size_[t];
        if (contains(key(j), k) && found(j)) return;
      }
      return;
    }
    if (!columns_built_) build_columns();
    uint64_t *acc = scratch_.get();
    bool started = false;
    for (unsigned w = 0; w < kw_; w++) {
      for (unsigned bits = k[w]; bits; bits &= bits - 1) {
        const uint64_t *col = columns_.get() + (size_t)(w * 32 + (unsigned)__builtin_ctz(bits)) * iw_;
        uint64_t nonzero = 0;
        if (!started) {
          memcpy(acc, col, (size_t)iw_ * sizeof(uint64_t));
          started = true;
          nonzero = 1;
        } else {
          for (unsigned x = 0; x < iw_; x++) nonzero |= (acc[x] &= col[x]);
        }
        if (!nonzero) return;
      }
    }
    for (unsigned x = 0; x < iw_; x++) {
      for (uint64_t bits = acc[x]; bits; bits &= bits - 1) {
        unsigned j = x * 64 + (unsigned)__builtin_ctzll(bits);
        if (size_[j] > size && found(j)) return;
      }
    }
  }

  // The items of each feature, the transpose of the keys, for the searches
  // that intersect them; many solves never need it.
  void build_columns() {
    memset(columns_.get(), 0, (size_t)nf_ * iw_ * sizeof(uint64_t));
    for (unsigned i = 0; i < n_; i++)
      for (unsigned w = 0; w < kw_; w++)
        for (unsigned bits = key(i)[w]; bits; bits &= bits - 1)
          columns_[(size_t)(w * 32 + (unsigned)__builtin_ctz(bits)) * iw_ + i / 64] |= (uint64_t)1 << (i % 64);
    columns_built_ = true;
  }

  bool contains(const unsigned *big, const unsigned *small) const {
    for (unsigned w = 0; w < kw_; w++)
      if ((big[w] & small[w]) != small[w]) return false;
    return true;
  }
  bool equal(const unsigned *a, const unsigned *b) const {
    for (unsigned w = 0; w < kw_; w++)
      if (a[w] != b[w]) return false;
    return true;
  }

  unsigned n_ = 0, kw_ = 0, nf_ = 0, iw_ = 0;
  static constexpr unsigned kNone = ~0u;
  unsigned buckets_ = 1;
  bool columns_built_ = false;
  MallocOwner<unsigned[]> keys_, size_, by_size_, group_, order_, slot_, head_, next_;
  MallocOwner<uint64_t[]> columns_, scratch_, hash_;
  MallocOwner<bool[]> weak_, redundant_;
};

struct Minimizer {
  Matrix *Mat;
  Matrix *Ray;
  SatMatrix *Sat;
  unsigned *Filter;
  unsigned D, n, last, m, g, W;
  // Every constraint row keeps addressing its own saturation bit while rows
  // move: bit[] and index[] travel with the rows.
  unsigned *bit;
  unsigned *index;
  unsigned *input_equalities;  // W words, only with Filter
  Value *scratch;              // one row
  unsigned *constraint_number;  // per constraint row, its number among the candidates
  unsigned *generator_number;   // per generator row, likewise
  unsigned NE = 0, NL = 0;     // equality rows and line rows found by counting
  PolyhedronOwner P;
  // With it, kept_generator[t] is the row of the t-th generator of the result.
  unsigned *kept_generator = nullptr;

  // Per bit position: while counting, the generators saturating its row;
  // then, for a candidate row from NE on, the row's number among the
  // candidates.
  unsigned *per_position = nullptr;
  // W words: while counting, the positions of rows with a coefficient; then
  // those of the candidate rows from NE on.
  unsigned *position_mask = nullptr;

  bool saturates(unsigned k, unsigned row) const { return (Sat->p[k][index[row]] & bit[row]) == 0; }
  unsigned position(unsigned row) const { return index[row] * 32 + (unsigned)__builtin_clz(bit[row]); }
  // The bits of word w that stand for one of the first rows rows.
  static unsigned valid_bits(unsigned w, unsigned rows) {
    if (rows >= (w + 1) * 32) return ~0u;
    if (rows <= w * 32) return 0;
    return ~(~0u >> (rows - w * 32));
  }
  // Calls f(number) with the number of every candidate constraint row from
  // NE on that generator k saturates, as index_candidates left them. The
  // hot loops of the dominance keys and of the result's relation: one mask
  // per word instead of looking at each saturated row.
  template <class F>
  void for_each_saturated_candidate(unsigned k, F f) const {
    // Without constraint rows there may be no saturation rows at all.
    if (W == 0) return;
    const unsigned *s = Sat->p[k];
    for (unsigned w = 0; w < W; w++) {
      unsigned zeros = ~s[w] & position_mask[w];
      while (zeros) {
        const unsigned lead = (unsigned)__builtin_clz(zeros);
        zeros &= ~(0x80000000u >> lead);
        f(per_position[w * 32 + lead]);
      }
    }
  }
  // Records constraint_number of the candidate rows from NE on, by position.
  void index_candidates() {
    for (unsigned w = 0; w < W; w++) position_mask[w] = 0;
    for (unsigned i = NE; i < m; i++) {
      if (count(i) != kCandidate) continue;
      position_mask[index[i]] |= bit[i];
      per_position[position(i)] = constraint_number[i];
    }
  }
  Value &count(unsigned row) const { return Mat->p[row][0]; }
  Value &gcount(unsigned k) const { return Ray->p[k][0]; }

  void exchange_constraints(unsigned a, unsigned b) {
    Vector_Exchange(Mat->p[a], Mat->p[b], D);
    unsigned t = bit[a];
    bit[a] = bit[b];
    bit[b] = t;
    t = index[a];
    index[a] = index[b];
    index[b] = t;
  }

  // Row j moves to position i; rows i..j-1 move down by one.
  void rotate_constraints(unsigned i, unsigned j) {
    Vector_Copy(Mat->p[j], scratch, D);
    unsigned b = bit[j], x = index[j];
    for (unsigned t = j; t > i; t--) {
      Vector_Copy(Mat->p[t - 1], Mat->p[t], D);
      bit[t] = bit[t - 1];
      index[t] = index[t - 1];
    }
    Vector_Copy(scratch, Mat->p[i], D);
    bit[i] = b;
    index[i] = x;
  }

  Outcome run();
  Outcome count_constraint_saturations();
  void count_generator_saturations();
  void equalities_first();
  void mark_input_equalities();
  void lines_first();
  SatMatrix *result_saturation() const;
  int rays_and_lines_rank(unsigned generators) const;
  Outcome classify(int dim, unsigned &NI, unsigned &NU);
  bool keep_irredundant_constraints(unsigned slot, unsigned &kept);
  bool keep_irredundant_generators(unsigned slot, unsigned &kept, unsigned &rays);
};

// Saturation counts of the constraints (and, through them, of the
// generators). Rows with no coefficient are dropped by exchange with the last
// row, which reorders the rows after them. The counts are those of one pass
// over the saturation rows, taken per bit position before any row moves.
HEDRONA_POPCOUNT_CLONES Outcome Minimizer::count_constraint_saturations() {
  const unsigned m0 = m;
  for (unsigned j = 0; j < m0; j++) per_position[j] = 0;
  for (unsigned w = 0; w < W; w++) position_mask[w] = 0;
  for (unsigned j = 0; j < m0; j++)
    if (First_Non_Zero(Mat->p[j] + 1, (int)n) != -1) position_mask[sat_word(j)] |= sat_bit(j);
  // Without constraints there may be no saturation rows at all.
  for (unsigned k = 0; k < g; k++) {
    if (m0 == 0) {
      gcount(k) = 0;
      continue;
    }
    const unsigned *s = Sat->p[k];
    unsigned saturated_rows = 0;
    for (unsigned w = 0; w < W; w++) {
      unsigned zeros = ~s[w] & valid_bits(w, m0);
      saturated_rows += popcount32(zeros & position_mask[w]);
      while (zeros) {
        const unsigned lead = (unsigned)__builtin_clz(zeros);
        per_position[w * 32 + lead]++;
        zeros &= ~(0x80000000u >> lead);
      }
    }
    gcount(k) = (Value)saturated_rows;
  }
  NE = 0;
  for (unsigned l = 0; l < m;) {
    Value *row = Mat->p[l];
    if (Filter && row[0] == 0) input_equalities[index[l]] |= bit[l];
    const unsigned saturating = per_position[position(l)];
    row[0] = (Value)saturating;
    if (First_Non_Zero(row + 1, (int)n) == -1) {
      if (saturating == g && row[last] != 0) return Outcome::Empty;
      m--;
      if (l != m) exchange_constraints(l, m);
      continue;
    }
    if (saturating == g) NE++;
    l++;
  }
  Mat->NbRows = m;
  return Outcome::Done;
}

// Saturation counts of the generators: a ray or a line also saturates the positivity constraint, which
// has no row here; a generator saturating everything is a line.
void Minimizer::count_generator_saturations() {
  NL = 0;
  for (unsigned k = 0; k < g; k++) {
    if (Ray->p[k][last] == 0) gcount(k) = value_add(gcount(k), 1);
    if (gcount(k) == (Value)m + 1) NL++;
  }
}

void Minimizer::equalities_first() {
  for (unsigned i = 0; i < NE; i++) {
    if (count(i) == (Value)g) continue;
    unsigned j = i + 1;
    while (j < m && count(j) != (Value)g) j++;
    if (j == m) return;
    rotate_constraints(i, j);
  }
}

// Of equalities that coincide once their signs are fixed, only the last one
// coming from an input equality is reported kept.
void Minimizer::mark_input_equalities() {
  for (unsigned i = 0; i < NE; i++) {
    Value *row = Mat->p[i];
    int first = First_Non_Zero(row + 1, (int)(D - 1));
    if (first >= 0 && row[1 + first] < 0) Vector_Scale(row + 1, row + 1, -1, D - 1);
  }
  for (unsigned i = 0; i < NE; i++) {
    bool repeated = false;
    for (unsigned j = i + 1; j < NE && !repeated; j++)
      repeated = (input_equalities[index[j]] & bit[j]) && Vector_Equal(Mat->p[i] + 1, Mat->p[j] + 1, D - 1);
    if (!repeated) Filter[index[i]] |= bit[i];
  }
}

void Minimizer::lines_first() {
  const Value line_count = (Value)m + 1;
  unsigned end = g;
  for (unsigned i = 0; i < NL && i < end; i++) {
    if (gcount(i) == line_count) continue;
    unsigned j = end - 1;
    while (j > i && gcount(j) != line_count) j--;
    if (j != i) {
      Vector_Exchange(Ray->p[i], Ray->p[j], D);
      if (W > 0) sat_exchange(Sat->p[i], Sat->p[j], (int)W);
    }
    end = j;
  }
}

// Classification of the rows into equalities or lines, irredundant candidates
// and redundant rows. Counts are compared unsigned with dim, as a negative dim
// can only come from an inconsistent system.
Outcome Minimizer::classify(int dim, unsigned &NI, unsigned &NU) {
  NI = 0;
  for (unsigned i = 0; i < m; i++) {
    Value *row = Mat->p[i];
    unsigned s = (unsigned)row[0];
    if (First_Non_Zero(row + 1, (int)n) == -1) {
      if (s == g && row[last] != 0) return Outcome::Empty;
      row[0] = kRedundant;
    } else if (s == 0 || s < (unsigned)dim) {
      row[0] = kRedundant;
    } else if (s != g) {
      row[0] = kCandidate;
      NI++;
    } else {
      row[0] = kEquality;
    }
  }
  NU = 0;
  for (unsigned k = 0; k < g; k++) {
    Value *row = Ray->p[k];
    unsigned s = (unsigned)row[0];
    if (s < (unsigned)dim) {
      row[0] = kRedundant;
    } else if (s == m + 1) {
      row[0] = kEquality;
    } else {
      row[0] = kCandidate;
      NU++;
    }
  }
  return Outcome::Done;
}

// Irredundant inequalities: constraint i is dominated by constraint j when every candidate
// generator that saturates i saturates j.
bool Minimizer::keep_irredundant_constraints(unsigned slot, unsigned &kept) {
  unsigned items = 0, features = 0;
  for (unsigned i = NE; i < m; i++)
    if (count(i) == kCandidate) constraint_number[i] = items++;
  for (unsigned k = NL; k < g; k++)
    if (gcount(k) == kCandidate) generator_number[k] = features++;
  index_candidates();
  // Nothing dominates a single candidate: no search to build (a point, or
  // any member of a union of points, has at most one).
  const bool search = items > 1;
  Dominance dominance;
  if (search) {
    if (!dominance.init(items, features / 32 + 1, features)) return false;
    for (unsigned k = NL; k < g; k++) {
      if (gcount(k) != kCandidate) continue;
      const unsigned feature = generator_number[k];
      for_each_saturated_candidate(k, [&](unsigned item) { dominance.set(item, feature); });
    }
    dominance.solve();
  }
  kept = 0;
  for (unsigned i = NE; i < m; i++) {
    if (count(i) != kCandidate) continue;
    if (search && dominance.redundant(constraint_number[i])) {
      count(i) = kRedundant;
      continue;
    }
    Value *out = P->Constraints[slot + kept];
    out[0] = 1;
    Vector_Copy(Mat->p[i] + 1, out + 1, D - 1);
    if (Filter) Filter[index[i]] |= bit[i];
    kept++;
  }
  return true;
}

// Irredundant generators: generator i is dominated by generator j when j saturates every
// irredundant constraint that i saturates, and, for a ray i, j is not a
// vertex (a vertex leaves the positivity constraint, which a ray saturates).
bool Minimizer::keep_irredundant_generators(unsigned slot, unsigned &kept, unsigned &rays) {
  unsigned items = 0, features = 0;
  for (unsigned k = NL; k < g; k++)
    if (gcount(k) == kCandidate) generator_number[k] = items++;
  for (unsigned c = NE; c < m; c++)
    if (count(c) == kCandidate) constraint_number[c] = features++;
  index_candidates();  // result_saturation reads it too
  const bool search = items > 1;
  Dominance dominance;
  if (search) {
    if (!dominance.init(items, features / 32 + 1, features)) return false;
    for (unsigned k = NL; k < g; k++) {
      if (gcount(k) != kCandidate) continue;
      if (Ray->p[k][last] == 0) dominance.set_weak(generator_number[k]);
      const unsigned item = generator_number[k];
      for_each_saturated_candidate(k, [&](unsigned feature) { dominance.set(item, feature); });
    }
    dominance.solve();
  }
  kept = rays = 0;
  for (unsigned i = NL; i < g; i++) {
    if (gcount(i) != kCandidate) continue;
    if (search && dominance.redundant(generator_number[i])) {
      gcount(i) = kRedundant;
      continue;
    }
    Value *out = P->Rays[slot + kept];
    out[0] = 1;
    Vector_Copy(Ray->p[i] + 1, out + 1, D - 1);
    if (Ray->p[i][last] == 0) rays++;
    if (kept_generator) kept_generator[kept] = i;
    kept++;
  }
  return true;
}

Outcome Minimizer::run() {
  if (g == 0) return Outcome::Empty;
  bool vertex = false;
  for (unsigned k = 0; k < g; k++) {
    Ray->p[k][0] = 0;
    if (Ray->p[k][last] != 0) vertex = true;
  }
  if (!vertex) return Outcome::Empty;
  if (count_constraint_saturations() == Outcome::Empty) return Outcome::Empty;
  count_generator_saturations();
  if (NE > 0) equalities_first();
  if (Filter && NE > 0) mark_input_equalities();
  const int rank = Gauss4(Mat->p, (int)NE, (int)m, (int)(D - 1));
  if (rank < 0) return Outcome::OutOfMemory;
  // Rank D - 1 means that the equalities include 1 = 0.
  if ((unsigned)rank >= D - 1) return Outcome::Empty;
  if (NL > 0) lines_first();
  const int lrank = Gauss4(Ray->p, (int)NL, (int)g, (int)(D - 1));
  if (lrank < 0) return Outcome::OutOfMemory;
  if ((unsigned)lrank >= D - 1) {
    errormsg1("RemoveRedundants", "rmrdt", "dimension error");
    return Outcome::Empty;
  }
  const int dim = (int)n - rank - lrank;  // dimension of the pointed part
  unsigned NI, NU;
  if (classify(dim, NI, NU) == Outcome::Empty) return Outcome::Empty;

  P.reset(Polyhedron_Alloc(n, (unsigned)rank + NI + 1, (unsigned)lrank + NU));
  if (!P) return Outcome::OutOfMemory;
  P->NbEquations = (unsigned)rank;
  P->NbLines = (unsigned)lrank;
  for (int i = 0; i < lrank; i++) {
    P->Rays[i][0] = 0;
    Vector_Copy(Ray->p[i] + 1, P->Rays[i] + 1, D - 1);
  }
  for (int i = 0; i < rank; i++) {
    P->Constraints[i][0] = 0;
    Vector_Copy(Mat->p[i] + 1, P->Constraints[i] + 1, D - 1);
  }
  unsigned kept_constraints = 0, kept_generators = 0, rays = 0;
  if (!keep_irredundant_constraints((unsigned)rank, kept_constraints) ||
      !keep_irredundant_generators((unsigned)lrank, kept_generators, rays))
    return Outcome::OutOfMemory;
  unsigned constraints = (unsigned)rank + kept_constraints;
  unsigned generators = (unsigned)lrank + kept_generators;
  // The positivity constraint is a facet when the rays and lines of P span a
  // face of one dimension less than P. At least dim rays are needed, but
  // rays on a smaller face can be as many as one likes: a positivity row
  // that is no facet would leave the system non-minimal, and the adjacency
  // tests of a later incremental step, which take every constraint for a
  // facet, would then lose facets of its result.
  bool positivity = false;
  if (rays == 0) {
    positivity = dim == 0;  // the lines alone span lrank dimensions
  } else if ((int)rays >= dim) {
    const int span = rays_and_lines_rank(generators);
    if (span < 0) return Outcome::OutOfMemory;
    positivity = span == lrank + dim;
  }
  if (positivity) {
    Value *row = P->Constraints[constraints++];
    Vector_Set(row, 0, D);
    row[0] = 1;
    row[last] = 1;
  }
  P->NbConstraints = constraints;
  P->NbRays = generators;
  P->flags |= POLY_BOTH_VALID;
  return Outcome::Done;
}

// The rank of P's lines and rays (its first generators rows), on copies;
// -1 when the copies cannot be allocated.
int Minimizer::rays_and_lines_rank(unsigned generators) const {
  const unsigned lines = P->NbLines;
  MallocOwner<Value *[]> rows = take_block<Value *>(generators);
  MallocOwner<Value[]> values = take_block<Value>((size_t)generators * D);
  if (!rows || !values) return -1;
  unsigned count = 0;
  for (unsigned i = 0; i < generators; i++) {
    if (i >= lines && P->Rays[i][last] != 0) continue;
    rows[count] = values.get() + (size_t)count * D;
    Vector_Copy(P->Rays[i], rows[count], D);
    count++;
  }
  return Gauss4(rows.get(), (int)count, (int)count, (int)(D - 1));
}

// The saturation of the finished P, read off the working rows it was copied
// from: an inequality or a generator that Gaussian elimination changed only
// gained multiples of equalities or lines, which every row saturates. The
// kept inequalities are the candidates left, numbered in order by
// constraint_number.
SatMatrix *Minimizer::result_saturation() const {
  const unsigned rows = P->NbConstraints, generators = P->NbRays, lines = P->NbLines;
  const unsigned width = sat_words(generators);
  SatMatrix *S = SMAlloc((int)rows, (int)width);
  if (!S || rows == 0) return S;
  memset(S->p_init, 0, (size_t)rows * width * sizeof(unsigned));
  const unsigned first = P->NbEquations;
  unsigned inequalities = rows - first;
  if (inequalities > 0 && First_Non_Zero(P->Constraints[rows - 1] + 1, (int)n) == -1) {
    // The positivity constraint, appended last: vertices leave it.
    inequalities--;
    unsigned *out = S->p[rows - 1];
    for (unsigned r = 0; r < generators; r++)
      if (P->Rays[r][last] != 0) out[sat_word(r)] |= sat_bit(r);
  }
  for (unsigned t = 0; t < inequalities; t++) {
    unsigned *out = S->p[first + t];
    for (unsigned r = lines; r < generators; r++) out[sat_word(r)] |= sat_bit(r);
  }
  for (unsigned u = 0; u + lines < generators; u++) {
    const unsigned r = u + lines, rw = sat_word(r), rb = sat_bit(r);
    for_each_saturated_candidate(kept_generator[u], [&](unsigned c) { S->p[first + c][rw] &= ~rb; });
  }
  return S;
}

}  // namespace

namespace {

Polyhedron *remove_redundants(Matrix *Mat, Matrix *Ray, SatMatrix *Sat, unsigned *Filter, SatMatrixOwner *facets) {
  const unsigned D = Mat->NbColumns, m = Mat->NbRows, g = Ray->NbRows;
  const unsigned W = Sat->NbColumns > 0 ? (unsigned)Sat->NbColumns : 0;
  VectorOwner scratch(Vector_Alloc(D));
  MallocOwner<unsigned[]> input_equalities = take_block<unsigned>(W);
  MallocOwner<unsigned[]> bit = take_block<unsigned>(m), index = take_block<unsigned>(m);
  MallocOwner<unsigned[]> constraint_number = take_block<unsigned>(m), generator_number = take_block<unsigned>(g);
  if (!scratch || !input_equalities || !bit || !index || !constraint_number || !generator_number) {
    out_of_memory("Remove_Redundants");
    return nullptr;
  }
  memset(input_equalities.get(), 0, (size_t)(W > 0 ? W : 1) * sizeof(unsigned));
  for (unsigned j = 0; j < m; j++) {
    bit[j] = sat_bit(j);
    index[j] = sat_word(j);
  }
  MallocOwner<unsigned[]> per_position = take_block<unsigned>(m), position_mask = take_block<unsigned>(W);
  if (!per_position || !position_mask) {
    out_of_memory("Remove_Redundants");
    return nullptr;
  }
  MallocOwner<unsigned[]> kept_generator;
  if (facets) {
    kept_generator = take_block<unsigned>(g);
    if (!kept_generator) {
      out_of_memory("Remove_Redundants");
      return nullptr;
    }
  }
  Minimizer mz{Mat, Ray, Sat, Filter, D, D - 2, D - 1, m, g, W,
               bit.get(), index.get(), input_equalities.get(), scratch->p, constraint_number.get(), generator_number.get(),
               0, 0, PolyhedronOwner(), kept_generator.get(), per_position.get(),
               position_mask.get()};
  Outcome outcome = Outcome::Done;
  PROTECT(all_exceptions_mask) {
    outcome = mz.run();
  }
  ON_UNWIND { RETHROW(); }
  END_PROTECT
  if (outcome == Outcome::Empty) return Empty_Polyhedron(D - 2);
  if (outcome == Outcome::OutOfMemory) {
    out_of_memory("Remove_Redundants");
    return nullptr;
  }
  // Without room for the relation the next step recomputes it.
  if (facets) facets->reset(mz.result_saturation());
  return mz.P.release();
}

}  // namespace

Polyhedron *Remove_Redundants(Matrix *Mat, Matrix *Ray, SatMatrix *Sat, unsigned *Filter) {
  return remove_redundants(Mat, Ray, Sat, Filter, nullptr);
}

Polyhedron *hedrona_kernel::remove_redundants_keeping(Matrix *Mat, Matrix *Ray, SatMatrix *Sat,
                                                      SatMatrixOwner &facets) {
  facets.reset();
  return remove_redundants(Mat, Ray, Sat, nullptr, &facets);
}
