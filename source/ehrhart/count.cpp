// Counting the integer points of a scan list at fixed parameters, and the
// interpolation of those counts into a quasi-polynomial, one residue class of
// each parameter at a time.
#include <cstdio>

#include "arith/protect.h"
#include "arith/report.h"
#include "evalue_internal.h"
#include "hedrona/domain.h"

using namespace hedrona;
using hedrona_ehrhart::EnodeOwner;

// Counts the integer points of the scan list L from level pos down, with the earlier coordinates
// fixed in point; -1 means some level has an infinite range. A level with no next level counts its
// whole width UB-LB+1.
void count_points(int pos, Polyhedron *L, Value *point, Value *result) {
  Polyhedron_Complete(L, POLY_NEED_GENERATORS);
  if (emptyQ(L)) {
    *result = 0;
    return;
  }
  Value LB = 0, UB = 0;
  if (Variable_Bounds(pos, L, point, &LB, &UB) != 0) {
    fprintf(stderr, "count_points: ? infinite domain\n");
    *result = -1;
    return;
  }
  point[pos] = 0;
  if (UB < LB) {
    *result = 0;
  } else if (!L->next) {
    *result = value_add(value_sub(UB, LB), 1);
  } else {
    Value sum = 0;
    for (Value x = LB; x <= UB; x = value_add(x, 1)) {
      point[pos] = x;
      Value c;
      count_points(pos + 1, L->next, point, &c);
      if (c == -1) {
        sum = -1;
        break;
      }
      sum = value_add(sum, c);
      if (x == UB) break;  // UB may be the largest Value
    }
    *result = sum;
  }
  // Leaves the entry at 0 so the caller's point vector is as it was passed.
  point[pos] = 0;
}

namespace {

// Leaves a parameter's scratch entry of the point vector 0 on every way out.
struct ScratchEntry {
  Value *entry;
  ~ScratchEntry() { *entry = 0; }
};

}  // namespace

// Builds the quasi-polynomial in parameter pos. For each residue class modulo periods[pos-1], k
// samples spaced one period apart are fitted by a polynomial of degree k-1. Deeper parameters
// recurse through LQ->next, and the last parameter counts points of L.
enode *P_Enum(Polyhedron *L, Polyhedron *LQ, Value *point, int pos, int nb_param, int dim, Value *periods) {
  Value period = periods[pos - 1];
  const int nvars = dim - nb_param;
  Value LB = 0, UB = 0;
  const int flags = Variable_Bounds(pos, LQ, point + nvars, &LB, &UB);

  Value k;
  if (period == 0) {
    period = 1;
    k = 1;
  } else {
    // k samples per class fit a polynomial of degree nvars; period 0 means a constant with one
    // sample.
    k = nvars + 1;
  }
  bool upper_known;
  if (!(flags & 1)) {
    upper_known = !(flags & 2);
  } else if (!(flags & 2)) {
    Value span;
    value_mul_checked(span, period, k);
    // The samples end just below UB and span k periods; the start is moved down to 0 when that
    // start would be positive.
    const Value from_upper = value_sub(value_sub(UB, 1), span);
    LB = from_upper < 0 ? from_upper : 0;
    upper_known = true;
  } else {
    LB = 0;
    Value span;
    value_mul_checked(span, period, k);
    // With neither bound known, sampling starts at 0 and covers k periods; this UB only marks that
    // end.
    UB = value_add(span, 1);
    upper_known = false;
  }
  // A short range of the first parameter cannot carry k samples per class;
  // the degree drops instead.
  if (pos == 1 && upper_known) {
    const Value width = value_add(value_sub(UB, LB), 1);
    // For example, LB=0, UB=2 and period 2 give a width of 3 and classes=(3+1)/2=2, so k drops to
    // 2.
    const Value classes = width < 0 ? 0 : value_div(value_add(width, value_sub(period, 1)), period);
    if (classes < k) k = classes;
  }

  EnodeOwner R(enode_alloc(polynomial, (int)k, pos));
  // No sample at all: enode_alloc has said so, and there is nothing to fit.
  if (k == 0) return nullptr;
  for (int i = 0; R && i < (int)k; i++) {
    R->arr[i].d = 0;
    R->arr[i].node = enode_alloc(periodic, (int)period, pos);
    if (!R->arr[i].node) {
      out_of_memory("P_Enum");
      return nullptr;
    }
  }
  const unsigned rows = (unsigned)k;
  // Column 0 is zero, columns 1..k hold p^0..p^(k-1), and columns k+1..2k hold an identity. After
  // Gauss, the right half divided by each pivot gives the weights that turn samples into
  // coefficients.
  MatrixOwner A(Matrix_Alloc(rows, 2 * rows + 1));
  EnodeOwner samples(enode_alloc(vector, (int)k, 0));
  EnodeOwner coefficients(enode_alloc(vector, (int)k, 0));
  if (!A || !R || !samples || !coefficients) {
    out_of_memory("P_Enum");
    return nullptr;
  }
  // This parameter's entry of point returns to 0 on every way out.
  ScratchEntry scratch{point + nvars + pos};

  // For example, LB=5 and period 3 give r0=2, so r takes 2, 3 and 4 and the samples start at 5, 6
  // and 7. Each start is congruent to r modulo 3.
  Value r0 = value_mod(LB, period);
  if (LB < 0) r0 = value_add(r0, period);
  for (Value r = r0; r < value_add(r0, period); r = value_add(r, 1)) {
    Value span;
    value_mul_checked(span, period, k);
    const Value end = value_add(LB, span);
    int i = 0;
    for (Value p = value_add(value_sub(LB, r0), r); p < end; p = value_add(p, period), i++) {
      if (upper_known && UB < p)
        printf("Domain Overflow: Parameter #%d:nLB=%ld n=%ld nUB=%ld\n", pos, LB, p, UB);
      point[nvars + pos] = p;
      evalue &sample = samples->arr[i];
      if (pos == nb_param) {
        Value c;
        count_points(1, L, point, &c);
        sample.d = 1;
        sample.num = c;
      } else {
        sample.d = 0;
        sample.node = P_Enum(L, LQ->next, point, pos + 1, nb_param, dim, periods);
      }
      Value *row = A->p[i];
      row[0] = 0;
      Value power = 1;
      for (unsigned j = 1; j <= rows; j++) {
        row[j] = power;
        // The power after the last column is never formed, so it cannot overflow.
        if (j < rows) value_mul_checked(power, power, p);
      }
      for (unsigned j = rows + 1; j <= 2 * rows; j++) row[j] = 0;
      row[rows + 1 + i] = 1;
    }
    if (i != (int)k) fprintf(stderr, "P_Enum: ?expecting i==hdim\n");

    const int rank = Gauss(A.get(), (int)rows, (int)(2 * rows));
    if (rank != (int)k) fprintf(stderr, "P_Enum: ?expecting rank==hdim\n");
    for (int row = 0; row < rank; row++) {
      const Value pivot = A->p[row][row + 1];
      for (int j = 0; j < rank; j++) {
        Value num = A->p[row][rows + 1 + j], g;
        Gcd(num, pivot, &g);
        coefficients->arr[j].d = value_div(pivot, g);
        coefficients->arr[j].num = value_div(num, g);
      }
      enode *classes = R->arr[row].node;
      // Coefficient of degree row for class r: the samples weighted by the reduced row of the
      // inverse.
      edot(samples.get(), coefficients.get(), &classes->arr[value_mod(r, period)]);
      for (int j = 0; j < rank; j++) evalue_release(&coefficients->arr[j]);
    }
    // The samples, including subtrees from the recursion, are released before the next class
    // refills them.
    for (int j = 0; j < (int)k; j++) evalue_release(&samples->arr[j]);
  }
  return R.release();
}
