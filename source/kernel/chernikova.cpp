// Chernikova's double-description step: the generators of a cone are cut by
// one constraint after another, new generators being formed from adjacent
// pairs on either side of each hyperplane. The order of the generator rows is
// part of every result, so the partition, the pair order and the back-filling
// below are deliberate.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "holders.h"
#include "arith/gcd.h"
#include "arith/report.h"
#include "arith/protect.h"

using namespace hedrona_kernel;

// Pairs of a step from which the index pays for its construction.
size_t hedrona_kernel::chernikova_indexed_pairs = 256;

namespace {

Value gcd_of_magnitudes(Value a, Value b) {
  return (Value)hedrona_internal::magnitude_gcd((uint64_t)a, (uint64_t)b);
}

// The working state of one run.
struct Workspace {
  Matrix *Mat;
  Matrix *Ray;
  SatMatrix *Sat;
  unsigned capacity;
  unsigned D;      // row width
  int W;           // words per saturation row
  unsigned NbRay;  // generators in use
  unsigned NL;     // the first NL generators are lines
  unsigned dual;
  unsigned *temp;  // OR of the pair being examined
  // Index of the adjacency test for the current constraint (see SaturatorIndex).
  struct SaturatorIndex *index;

  Value *row(unsigned i) const { return Ray->p[i]; }
  unsigned *sat(unsigned i) const { return Sat->p[i]; }

  void copy_generator(unsigned from, unsigned to) const {
    Vector_Copy(row(from), row(to), D);
    memcpy(sat(to), sat(from), (size_t)W * sizeof(unsigned));
  }
  void exchange_generators(unsigned a, unsigned b) const {
    Vector_Exchange(row(a), row(b), D);
    sat_exchange(sat(a), sat(b), W);
  }

  // Doubles both working matrices. False (after the extension's own report)
  // when memory runs out: the rows would no longer be valid.
  bool grow() {
    unsigned doubled = capacity > 0 ? 2 * capacity : 1;
    Ray->NbRows = NbRay;
    Matrix_Extend(Ray, doubled);
    if (Ray->NbRows != doubled) return false;
    SatMatrix_Extend(Sat, Mat, (int)doubled);
    if (Sat->NbRows != (int)doubled) return false;
    capacity = doubled;
    return true;
  }
};

// The constraint cuts line z (z < NL): the line becomes a ray on the positive
// side of the hyperplane (or disappears, for an equality) and every other
// generator is moved onto the hyperplane along it.
void cut_line(Workspace &ws, unsigned z, unsigned k) {
  const unsigned D = ws.D;
  ws.NL--;
  const unsigned nl = ws.NL;
  if (z != nl) Vector_Exchange(ws.row(z), ws.row(nl), D);
  for (unsigned i = 0; i < nl; i++)
    if (ws.row(i)[0] != 0) Combine(ws.row(i), ws.row(nl), ws.row(i), 0, D - 1);
  if (ws.row(nl)[0] < 0) Vector_Negate(ws.row(nl), ws.row(nl), D);
  for (unsigned i = nl + 1; i < ws.NbRay; i++)
    if (ws.row(i)[0] != 0) Combine(ws.row(i), ws.row(nl), ws.row(i), 0, D - 1);
  if (ws.Mat->p[k][0] != 0) {
    unsigned *s = ws.sat(nl);
    memset(s, 0, (size_t)ws.W * sizeof(unsigned));
    s[sat_word(k)] |= sat_bit(k);
  } else {
    ws.NbRay--;
    if (ws.NbRay != nl) ws.copy_generator(ws.NbRay, nl);
  }
}

// Orders the non-line generators by the sign of their status: zero in
// NL..eq-1, positive in eq..sup-1, negative in sup..NbRay-1. The walk (and so
// the resulting order) is that of a two-pointer partition from both ends.
void partition(Workspace &ws, unsigned k, unsigned &eq, unsigned &sup) {
  const unsigned kw = sat_word(k), kb = sat_bit(k);
  eq = sup = ws.NL;
  unsigned inf = ws.NbRay;
  while (sup < inf) {
    Value s = ws.row(sup)[0];
    if (s == 0) {
      if (eq != sup) ws.exchange_generators(eq, sup);
      eq++;
      sup++;
    } else {
      ws.sat(sup)[kw] |= kb;
      if (s > 0) {
        sup++;
      } else {
        inf--;
        if (inf != sup) ws.exchange_generators(inf, sup);
      }
    }
  }
}

// The adjacency test asks whether a third generator m saturates every
// processed constraint that both i and j saturate. Scanning every m costs a
// pass over all generators per pair; with many pairs it is cheaper to keep,
// for each processed constraint, the set of generators that saturate it, and
// to intersect the sets of the constraints the pair has in common. Both give
// the same answer; the index only changes how fast it is found.
struct SaturatorIndex {
  uint64_t *columns = nullptr;  // constraint c: words c * words .. of generators NL + bit
  uint64_t *candidates = nullptr;
  uint64_t *non_vertices = nullptr;
  size_t capacity = 0;  // 64-bit words allocated for all three
  unsigned words = 0;   // words per generator set
  unsigned first = 0;   // generator of bit 0 (NL)
  unsigned count = 0;   // generators NL .. bound - 1
  bool ready = false;

  ~SaturatorIndex() { free(columns); }

  // Builds the sets for the constraints before k over the generators
  // NL .. bound - 1. False (and no index) when memory is short.
  bool build(const Workspace &ws, unsigned k, unsigned bound) {
    ready = false;
    first = ws.NL;
    count = bound - ws.NL;
    words = (count + 63) / 64;
    // Without generators beyond the lines there is nothing to index (and no
    // pair to test).
    if (words == 0) return false;
    const size_t needed = ((size_t)k + 2) * words;
    if (needed > capacity) {
      uint64_t *grown = (uint64_t *)realloc(columns, needed * sizeof(uint64_t));
      if (!grown) return false;
      columns = grown;
      capacity = needed;
    }
    candidates = columns + (size_t)k * words;
    non_vertices = candidates + words;
    memset(columns, 0, (size_t)(k + 1) * words * sizeof(uint64_t));
    memset(non_vertices, 0, (size_t)words * sizeof(uint64_t));
    const unsigned kw = sat_word(k), last = ws.D - 1;
    const unsigned above = ~((sat_bit(k) << 1) - 1u);
    for (unsigned m = first; m < bound; m++) {
      const unsigned bit = m - first;
      const uint64_t mask = (uint64_t)1 << (bit % 64);
      const size_t word = bit / 64;
      if (ws.row(m)[last] == 0) non_vertices[word] |= mask;
      const unsigned *sm = ws.sat(m);
      for (unsigned w = 0; w <= kw; w++) {
        unsigned saturated = ~sm[w];
        if (w == kw) saturated &= above;
        while (saturated) {
          const unsigned lead = (unsigned)__builtin_clz(saturated);
          columns[(size_t)(w * 32 + lead) * words + word] |= mask;
          saturated &= ~(0x80000000u >> lead);
        }
      }
    }
    ready = true;
    return true;
  }

  // Whether a generator other than i and j saturates every constraint whose
  // bit is 0 in temp (words 0..kw, constraints before k), and is a
  // non-vertex when only_non_vertices.
  bool has_witness(const unsigned *temp, unsigned k, unsigned i, unsigned j, bool only_non_vertices) {
    const unsigned kw = sat_word(k);
    const unsigned above = ~((sat_bit(k) << 1) - 1u);
    bool started = false;
    size_t lo = 0, hi = words;  // candidates outside [lo, hi) are 0
    for (unsigned w = 0; w <= kw; w++) {
      unsigned common = ~temp[w];
      if (w == kw) common &= above;
      while (common) {
        const unsigned lead = (unsigned)__builtin_clz(common);
        common &= ~(0x80000000u >> lead);
        const uint64_t *col = columns + (size_t)(w * 32 + lead) * words;
        uint64_t any = 0;
        if (!started) {
          for (size_t x = 0; x < words; x++) candidates[x] = only_non_vertices ? col[x] & non_vertices[x] : col[x];
          // i and j lie on every constraint they have in common; they are no
          // witnesses, and without them the test is whether anything is left.
          candidates[(i - first) / 64] &= ~((uint64_t)1 << ((i - first) % 64));
          candidates[(j - first) / 64] &= ~((uint64_t)1 << ((j - first) % 64));
          for (size_t x = 0; x < words; x++) any |= candidates[x];
          started = true;
        } else {
          for (size_t x = lo; x < hi; x++) {
            const uint64_t v = candidates[x] & col[x];
            candidates[x] = v;
            any |= v;
          }
        }
        if (!any) return false;
        while (candidates[lo] == 0) lo++;
        while (candidates[hi - 1] == 0) hi--;
      }
    }
    if (started) return true;
    // No constraint in common: every generator qualifies.
    for (unsigned m = first; m < first + count; m++)
      if (m != i && m != j && (!only_non_vertices || ws_non_vertex(m))) return true;
    return false;
  }

  bool ws_non_vertex(unsigned m) const {
    const unsigned bit = m - first;
    return (non_vertices[bit / 64] >> (bit % 64)) & 1;
  }
};


// Whether generators i and j span a face of dimension one more than their
// common one, judged on their saturation bits alone. ws.temp receives the OR
// of their rows up to word kw.
// Inlined into the clones of new_generators, so that it counts bits with their
// instructions.
__attribute__((always_inline)) inline bool adjacent(Workspace &ws, unsigned i, unsigned j, unsigned k,
                                                    unsigned bound) {
  const unsigned kw = sat_word(k);
  const unsigned *si = ws.sat(i), *sj = ws.sat(j);
  unsigned *temp = ws.temp;
  for (unsigned w = 0; w <= kw; w++) temp[w] = si[w] | sj[w];

  const unsigned last = ws.D - 1;
  unsigned f = 0;
  if (ws.row(i)[last] == 0) {
    // Two non-vertices both saturate the positivity constraint, which has no
    // row of its own in the primal computation.
    f = (ws.dual == 0 && ws.row(j)[last] == 0) ? 1 : 0;
  }
  // The pair needs D - 3 constraints in common (unsigned: none will do for
  // D < 3). Counting stops as soon as that many are found.
  const unsigned need = ws.D - 3;
  unsigned common = f + ws.NL;
  // Bits of the constraints before k in word kw: those above kb.
  const unsigned above = ~((sat_bit(k) << 1) - 1u);
  for (unsigned w = 0; w <= kw && common < need; w++) {
    unsigned zeros = ~temp[w];
    if (w == kw) zeros &= above;
    if (zeros) common += popcount32(zeros);
  }
  if (common < need) return false;

  // A third generator on every hyperplane that holds both i and j means that
  // i and j are not adjacent.
  if (ws.index->ready) return !ws.index->has_witness(ws.temp, k, i, j, f != 0);
  for (unsigned m = ws.NL; m < bound; m++) {
    if (m == i || m == j) continue;
    if (f && ws.row(m)[last] != 0) continue;
    const unsigned *sm = ws.sat(m);
    unsigned w = 0;
    while (w <= kw && (sm[w] & ~temp[w]) == 0) w++;
    if (w > kw) return false;
  }
  return true;
}

// Adds the combination of every adjacent pair (positive i, negative j) after
// the current generators. False when the workspace could not grow.
HEDRONA_POPCOUNT_CLONES bool new_generators(Workspace &ws, unsigned k, unsigned eq, unsigned sup) {
  const unsigned bound = ws.NbRay;
  const unsigned kw = sat_word(k), kb = sat_bit(k);
  const size_t pairs = (size_t)(sup - eq) * (bound - sup);
  ws.index->ready = false;
  if (pairs >= chernikova_indexed_pairs) ws.index->build(ws, k, bound);
  for (unsigned i = eq; i < sup; i++) {
    for (unsigned j = sup; j < bound; j++) {
      if (!adjacent(ws, i, j, k, bound)) continue;
      if (ws.NbRay == ws.capacity && !ws.grow()) return false;
      Combine(ws.row(j), ws.row(i), ws.row(ws.NbRay), 0, ws.D - 1);
      const unsigned *si = ws.sat(i), *sj = ws.sat(j);
      unsigned *sn = ws.sat(ws.NbRay);
      for (int w = 0; w < ws.W; w++) sn[w] = si[w] | sj[w];
      sn[kw] &= ~kb;
      ws.NbRay++;
    }
  }
  return true;
}

// Discards the generators on the wrong side (start..bound-1) and fills their
// places with the new rows taken from the end.
void eliminate(Workspace &ws, unsigned start, unsigned bound) {
  const unsigned F = bound - start, N = ws.NbRay - bound;
  const unsigned moved = F < N ? F : N;
  for (unsigned t = 0; t < moved; t++) ws.copy_generator(ws.NbRay - 1 - t, start + t);
  ws.NbRay = start + N;
}

}  // namespace

void Combine(Value *p1, Value *p2, Value *p3, int pos, unsigned length) {
  Value a1, a2;
  value_abs_checked(a1, p1[pos]);
  value_abs_checked(a2, p2[pos]);
  Value g = gcd_of_magnitudes(a1, a2);
  Value lambda = 0, mu = 0;
  if (g != 0) {
    lambda = value_div(p2[pos], g);
    mu = value_neg(value_div(p1[pos], g));
  }
  Vector_Combine(p1 + 1, p2 + 1, p3 + 1, lambda, mu, length);
  Vector_Normalize(p3 + 1, length);
}

bool Chernikova(Matrix *Mat, Matrix *Ray, SatMatrix *Sat, unsigned NL, unsigned capacity, unsigned FirstConstraint,
                unsigned dual) {
  MallocOwner<unsigned[]> temp = take_block<unsigned>((size_t)(Sat->NbColumns > 0 ? Sat->NbColumns : 1));
  if (!temp) {
    out_of_memory("Chernikova");
    return false;
  }
  // The columns from 2 on where the current constraint is not 0.
  MallocOwner<unsigned[]> columns = take_block<unsigned>(Mat->NbColumns);
  if (!columns) {
    out_of_memory("Chernikova");
    return false;
  }
  SaturatorIndex index;
  Workspace ws{Mat, Ray, Sat, capacity, Mat->NbColumns, Sat->NbColumns, Ray->NbRows, NL, dual, temp.get(), &index};
  bool complete = true;
  PROTECT(all_exceptions_mask) {
    const unsigned D = ws.D;
    for (unsigned k = FirstConstraint; k < Mat->NbRows && D >= 2; k++) {
      const Value *c = Mat->p[k];
      // A sparse constraint (a bound, an equality fixing one variable) skips
      // its zero terms, which change no sum; column 1 keeps its checked
      // product either way.
      unsigned nonzero = 0;
      for (unsigned l = 2; l < D; l++)
        if (c[l] != 0) columns[nonzero++] = l;
      const bool sparse = 2 * nonzero < D - 2;
      unsigned z = ws.NbRay;
      for (unsigned i = 0; i < ws.NbRay; i++) {
        Value *r = Ray->p[i];
        Value s;
        value_mul_checked(s, r[1], c[1]);
        if (sparse)
          for (unsigned t = 0; t < nonzero; t++) s = value_addmul(s, r[columns[t]], c[columns[t]]);
        else
          for (unsigned l = 2; l < D; l++) s = value_addmul(s, r[l], c[l]);
        r[0] = s;
        if (s != 0 && z == ws.NbRay) z = i;
      }
      if (z < ws.NL) {
        cut_line(ws, z, k);
        continue;
      }
      unsigned eq, sup;
      partition(ws, k, eq, sup);
      const unsigned bound = ws.NbRay;
      if (!new_generators(ws, k, eq, sup)) {
        complete = false;
        break;
      }
      // An inequality keeps the generators on its positive side, an
      // equality only those on its hyperplane.
      eliminate(ws, c[0] != 0 ? sup : eq, bound);
    }
    Ray->NbRows = ws.NbRay;
    Sat->NbRows = (int)ws.NbRay;
  }
  ON_UNWIND { RETHROW(); }
  END_PROTECT
  return complete;
}
