// Redundancy removal: from the raw double description left by Chernikova to
// a minimal polyhedron. Equalities and lines are found by saturation counts
// and reduced to bases by Gaussian elimination; an inequality (a generator) is
// redundant when another one is saturated by everything that saturates it.
//
// Column 0 of the working rows first counts saturations, then holds a class:
// 0 equality (line), 1 irredundant candidate, 2 redundant.
#include <cstring>

#include "holders.h"

using namespace hedrona_kernel;

namespace {

enum : Value { kEquality = 0, kCandidate = 1, kRedundant = 2 };

enum class Outcome { Done, Empty, OutOfMemory };

// Internal bit sets over generators (one bit per generator index).
inline unsigned gen_word(unsigned j) { return j / 32; }
inline unsigned gen_bit(unsigned j) { return 1u << (j % 32); }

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
  unsigned *candidates_mask;   // W words: class-1 constraints, by their bits
  unsigned *union_rows;        // W words
  unsigned GW;                 // words of a generator bit set
  unsigned *leaves;            // per constraint row, the generators off its hyperplane
  unsigned *gen_candidates;    // GW words
  unsigned *vertex_mask;       // GW words
  unsigned *blocked;           // GW words
  unsigned *candidate_rows;    // the class-1 constraint rows, in order
  unsigned NE = 0, NL = 0;     // equality rows and line rows found by counting
  PolyhedronHolder P;

  bool saturates(unsigned k, unsigned row) const { return (Sat->p[k][index[row]] & bit[row]) == 0; }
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
  Outcome classify(int dim, unsigned &NI, unsigned &NU);
  unsigned keep_irredundant_constraints(unsigned slot);
  unsigned keep_irredundant_generators(unsigned slot, unsigned &rays);
};

// Step 3: saturation counts of the constraints (and, through them, of the
// generators). Rows with no coefficient are dropped by exchange with the last
// row, which reorders the rows after them.
Outcome Minimizer::count_constraint_saturations() {
  NE = 0;
  for (unsigned l = 0; l < m;) {
    Value *row = Mat->p[l];
    if (Filter && row[0] == 0) input_equalities[index[l]] |= bit[l];
    row[0] = 0;
    if (First_Non_Zero(row + 1, (int)n) == -1) {
      unsigned saturating = 0;
      for (unsigned k = 0; k < g; k++)
        if (saturates(k, l)) saturating++;
      row[0] = saturating;
      if (saturating == g && row[last] != 0) return Outcome::Empty;
      m--;
      if (l != m) exchange_constraints(l, m);
      continue;
    }
    for (unsigned k = 0; k < g; k++)
      if (saturates(k, l)) {
        row[0] = value_add(row[0], 1);
        gcount(k) = value_add(gcount(k), 1);
      }
    if (row[0] == (Value)g) NE++;
    l++;
  }
  Mat->NbRows = m;
  return Outcome::Done;
}

// Step 4: a ray or a line also saturates the positivity constraint, which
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

// Step 10. Counts are compared unsigned with dim, as a negative dim can only
// come from an inconsistent system.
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

// Step 12. A candidate is redundant when another candidate is saturated by
// every candidate generator that saturates it; candidates found redundant
// stop counting, so of two rows with one saturation set the later is kept.
unsigned Minimizer::keep_irredundant_constraints(unsigned slot) {
  memset(candidates_mask, 0, (size_t)W * sizeof(unsigned));
  for (unsigned i = NE; i < m; i++)
    if (count(i) == kCandidate) candidates_mask[index[i]] |= bit[i];
  unsigned kept = 0;
  for (unsigned i = NE; i < m; i++) {
    if (count(i) != kCandidate) continue;
    memset(union_rows, 0, (size_t)W * sizeof(unsigned));
    for (unsigned k = NL; k < g; k++) {
      if (gcount(k) != kCandidate || !saturates(k, i)) continue;
      const unsigned *s = Sat->p[k];
      for (unsigned w = 0; w < W; w++) union_rows[w] |= s[w];
    }
    bool redundant = false;
    for (unsigned w = 0; w < W && !redundant; w++) {
      unsigned others = candidates_mask[w] & ~union_rows[w];
      if (w == index[i]) others &= ~bit[i];
      redundant = others != 0;
    }
    if (redundant) {
      count(i) = kRedundant;
      candidates_mask[index[i]] &= ~bit[i];
      continue;
    }
    Value *out = P->Constraints[slot + kept];
    out[0] = 1;
    Vector_Copy(Mat->p[i] + 1, out + 1, D - 1);
    if (Filter) Filter[index[i]] |= bit[i];
    kept++;
  }
  return kept;
}

// Step 13, on bit sets over generators: generator i is redundant when another
// candidate saturates every irredundant constraint that i saturates, and the
// positivity constraint too when i is a ray.
unsigned Minimizer::keep_irredundant_generators(unsigned slot, unsigned &rays) {
  unsigned nrows = 0;
  for (unsigned c = NE; c < m; c++) {
    if (count(c) != kCandidate) continue;
    unsigned *off = leaves + (size_t)nrows * GW;
    memset(off, 0, (size_t)GW * sizeof(unsigned));
    for (unsigned j = NL; j < g; j++)
      if (!saturates(j, c)) off[gen_word(j)] |= gen_bit(j);
    candidate_rows[nrows++] = c;
  }
  memset(gen_candidates, 0, (size_t)GW * sizeof(unsigned));
  memset(vertex_mask, 0, (size_t)GW * sizeof(unsigned));
  for (unsigned j = NL; j < g; j++) {
    if (gcount(j) == kCandidate) gen_candidates[gen_word(j)] |= gen_bit(j);
    if (Ray->p[j][last] != 0) vertex_mask[gen_word(j)] |= gen_bit(j);
  }
  unsigned kept = 0;
  rays = 0;
  for (unsigned i = NL; i < g; i++) {
    if (gcount(i) != kCandidate) continue;
    const bool ray = Ray->p[i][last] == 0;
    if (ray)
      memcpy(blocked, vertex_mask, (size_t)GW * sizeof(unsigned));
    else
      memset(blocked, 0, (size_t)GW * sizeof(unsigned));
    for (unsigned t = 0; t < nrows; t++) {
      if (!saturates(i, candidate_rows[t])) continue;
      const unsigned *off = leaves + (size_t)t * GW;
      for (unsigned w = 0; w < GW; w++) blocked[w] |= off[w];
    }
    gen_candidates[gen_word(i)] &= ~gen_bit(i);
    bool redundant = false;
    for (unsigned w = 0; w < GW && !redundant; w++) redundant = (gen_candidates[w] & ~blocked[w]) != 0;
    if (redundant) {
      gcount(i) = kRedundant;
      continue;
    }
    gen_candidates[gen_word(i)] |= gen_bit(i);
    Value *out = P->Rays[slot + kept];
    out[0] = 1;
    Vector_Copy(Ray->p[i] + 1, out + 1, D - 1);
    if (ray) rays++;
    kept++;
  }
  return kept;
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
  // Rank D - 1 means that the equalities include 1 = 0.
  if ((unsigned)rank >= D - 1) return Outcome::Empty;
  if (NL > 0) lines_first();
  const int lrank = Gauss4(Ray->p, (int)NL, (int)g, (int)(D - 1));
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
  unsigned constraints = (unsigned)rank + keep_irredundant_constraints((unsigned)rank);
  unsigned rays;
  unsigned generators = (unsigned)lrank + keep_irredundant_generators((unsigned)lrank, rays);
  // The positivity constraint is a facet when enough rays lie on it.
  if ((int)rays >= dim) {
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

}  // namespace

Polyhedron *Remove_Redundants(Matrix *Mat, Matrix *Ray, SatMatrix *Sat, unsigned *Filter) {
  const unsigned D = Mat->NbColumns, m = Mat->NbRows, g = Ray->NbRows;
  const unsigned W = Sat->NbColumns > 0 ? (unsigned)Sat->NbColumns : 0;
  const unsigned GW = g / 32 + 1;
  VectorHolder scratch(Vector_Alloc(D));
  Block<unsigned> input_equalities = take_block<unsigned>(W);
  Block<unsigned> bit = take_block<unsigned>(m), index = take_block<unsigned>(m);
  Block<unsigned> candidates_mask = take_block<unsigned>(W), union_rows = take_block<unsigned>(W);
  Block<unsigned> leaves = take_block<unsigned>((size_t)m * GW), candidate_rows = take_block<unsigned>(m);
  Block<unsigned> gen_sets = take_block<unsigned>((size_t)3 * GW);
  if (!scratch || !input_equalities || !bit || !index || !candidates_mask || !union_rows || !leaves ||
      !candidate_rows || !gen_sets) {
    errormsg1("Remove_Redundants", "outofmem", "out of memory space");
    return nullptr;
  }
  memset(input_equalities.get(), 0, (size_t)(W > 0 ? W : 1) * sizeof(unsigned));
  for (unsigned j = 0; j < m; j++) {
    bit[j] = sat_bit(j);
    index[j] = sat_word(j);
  }
  Minimizer mz{Mat, Ray, Sat, Filter, D, D - 2, D - 1, m, g, W,
               bit.get(), index.get(), input_equalities.get(), scratch->p, candidates_mask.get(), union_rows.get(),
               GW, leaves.get(), gen_sets.get(), gen_sets.get() + GW, gen_sets.get() + 2 * GW,
               candidate_rows.get(), 0, 0, PolyhedronHolder()};
  Outcome outcome = Outcome::Done;
  CATCH(all_exceptions_mask) {
    outcome = mz.run();
    UNCATCH(all_exceptions_mask);
  }
  HANDLER { RETHROW(); }
  END_CATCH
  if (outcome == Outcome::Empty) return Empty_Polyhedron(D - 2);
  if (outcome == Outcome::OutOfMemory) {
    errormsg1("Remove_Redundants", "outofmem", "out of memory space");
    return nullptr;
  }
  return mz.P.release();
}
