// Chernikova's double-description step: the generators of a cone are cut by
// one constraint after another, new generators being formed from adjacent
// pairs on either side of each hyperplane. The order of the generator rows is
// part of every result, so the partition, the pair order and the back-filling
// below are deliberate.
#include <cstring>

#include "holders.h"

using namespace hedrona_kernel;

namespace {

Value gcd_of_magnitudes(Value a, Value b) {
  while (b != 0) {
    Value t = value_mod(a, b);
    a = b;
    b = t;
  }
  return a;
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

// Whether generators i and j span a face of dimension one more than their
// common one, judged on their saturation bits alone. ws.temp receives the OR
// of their rows up to word kw.
bool adjacent(Workspace &ws, unsigned i, unsigned j, unsigned k, unsigned bound) {
  const unsigned kw = sat_word(k);
  const unsigned *si = ws.sat(i), *sj = ws.sat(j);
  unsigned *temp = ws.temp;
  unsigned zeros = 0;
  for (unsigned w = 0; w < kw; w++) {
    temp[w] = si[w] | sj[w];
    zeros += 32 - (unsigned)__builtin_popcount(temp[w]);
  }
  temp[kw] = si[kw] | sj[kw];
  // Bits of the constraints before k in word kw: those above kb.
  const unsigned above = ~((sat_bit(k) << 1) - 1u);
  zeros += (unsigned)__builtin_popcount(~temp[kw] & above);

  const unsigned last = ws.D - 1;
  unsigned f = 0;
  if (ws.row(i)[last] == 0) {
    // Two non-vertices both saturate the positivity constraint, which has no
    // row of its own in the primal computation.
    f = (ws.dual == 0 && ws.row(j)[last] == 0) ? 1 : 0;
    zeros += f;
  }
  if (zeros + ws.NL < ws.D - 3) return false;

  // A third generator on every hyperplane that holds both i and j means that
  // i and j are not adjacent.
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
bool new_generators(Workspace &ws, unsigned k, unsigned eq, unsigned sup) {
  const unsigned bound = ws.NbRay;
  const unsigned kw = sat_word(k), kb = sat_bit(k);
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
  Block<unsigned> temp = take_block<unsigned>((size_t)(Sat->NbColumns > 0 ? Sat->NbColumns : 1));
  if (!temp) {
    errormsg1("Chernikova", "outofmem", "out of memory space");
    return false;
  }
  Workspace ws{Mat, Ray, Sat, capacity, Mat->NbColumns, Sat->NbColumns, Ray->NbRows, NL, dual, temp.get()};
  bool complete = true;
  CATCH(all_exceptions_mask) {
    const unsigned D = ws.D;
    for (unsigned k = FirstConstraint; k < Mat->NbRows && D >= 2; k++) {
      const Value *c = Mat->p[k];
      unsigned z = ws.NbRay;
      for (unsigned i = 0; i < ws.NbRay; i++) {
        Value *r = Ray->p[i];
        Value s;
        value_mul_checked(s, r[1], c[1]);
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
    UNCATCH(all_exceptions_mask);
  }
  HANDLER { RETHROW(); }
  END_CATCH
  return complete;
}
