// Boxes of parameter values on which the counts are sampled: a box found
// inside a chamber by searching a shrunken chamber for a corner, a box that
// covers a bounded chamber, and the older tightening by eliminated pairs.
#include <algorithm>
#include <cstdio>

#include "arith/assertion.h"
#include "arith/protect.h"
#include "arith/report.h"
#include "hedrona/domain.h"
#include "hedrona/ehrhart.h"

using namespace hedrona;

namespace {

// The search gives up after this many values each way per coordinate.
constexpr int kSearchValues = 100;

}  // namespace

// Depth-first search over the levels of a Polyhedron_Scan, one coordinate per level, for an
// integer point. Variable_Bounds bounds point[pos] given the coordinates already fixed; bit 1 of
// its result means no lower bound and bit 2 means no upper bound. It returns 1 with point filled,
// or 0 after at most kSearchValues tries each way.
int Search_Integer_Point(Value *point, Polyhedron *S, int pos) {
  // Past the last level, every coordinate is fixed and point is a solution.
  if (!S || (int)S->Dimension < pos) return 1;
  Value LB = 0, UB = 0;
  const int flags = Variable_Bounds(pos, S, point, &LB, &UB);
  const bool no_lower = flags & 1, no_upper = flags & 2;
  // Nonnegative values come first. For LB -3 and UB 5, the upward pass tries 0..5 and the downward
  // pass tries -1..-3. For UB -2, only the downward pass runs, starting at -2.
  Value v = no_lower ? 0 : std::max(LB, (Value)0);
  for (int tries = 0; tries < kSearchValues && (no_upper || v <= UB); tries++, v = value_add(v, 1)) {
    point[pos] = v;
    if (Search_Integer_Point(point, S->next, pos + 1)) return 1;
  }
  if (no_lower || LB < 0) {
    v = (!no_upper && UB <= 0) ? UB : -1;
    for (int tries = 0; tries < kSearchValues && (no_lower || v >= LB); tries++, v = value_sub(v, 1)) {
      point[pos] = v;
      if (Search_Integer_Point(point, S->next, pos + 1)) return 1;
    }
  }
  // A failed level leaves no stale value behind.
  point[pos] = 0;
  return 0;
}

Polyhedron *Polyhedron_Preprocess(Polyhedron *D, Value *sizes, unsigned RayWorkspace) {
  if (!D) return nullptr;
  Polyhedron_Complete(D, POLY_NEED_GENERATORS);
  const unsigned d = D->Dimension;
  // M holds each original row and at most one shifted copy of each.
  const unsigned R = std::max(RayWorkspace, 2 * D->NbConstraints);
  MatrixOwner M(Matrix_Alloc(R, d + 2));
  if (!M) return nullptr;
  for (unsigned i = 0; i < D->NbConstraints; i++) Vector_Copy(D->Constraints[i], M->p[i], d + 2);
  unsigned rows = D->NbConstraints;
  // A corner p of the box lies in the shifted copies exactly when the whole
  // box p .. p + sizes lies in D.
  for (unsigned i = 0; i < D->NbConstraints; i++) {
    const Value *c = D->Constraints[i];
    // The equality stays in M unshifted.
    if (c[0] == 0) {
      fprintf(stderr, "Polyhedron_Preprocess: ");
      fprintf(stderr, "an equality was found where I did expect an inequality.\n");
      fprintf(stderr, "Trying to continue...\n");
      continue;
    }
    Value *shifted = M->p[rows];
    Vector_Copy(c, shifted, d + 2);
    for (unsigned j = 1; j <= d; j++)
      if (c[j] < 0) shifted[d + 1] = value_addmul(shifted[d + 1], c[j], sizes[j - 1]);
    // A row with no negative coefficient shifts to itself and is not added twice.
    if (shifted[d + 1] != c[d + 1]) rows++;
  }
  M->NbRows = rows;
  PolyhedronOwner H(Constraints2Polyhedron(M.get(), R));
  // No box of these sizes fits in D.
  if (!H || emptyQ(H.get())) return nullptr;

  MallocOwner<Value[]> point((Value *)calloc(d + 2, sizeof(Value)));
  PolyhedronOwner universe(Universe_Polyhedron(0));
  if (!point || !universe) {
    out_of_memory("Polyhedron_Preprocess");
    return nullptr;
  }
  // Homogeneous coordinate of the point.
  point[d + 1] = 1;
  DomainOwner S(Polyhedron_Scan(H.get(), universe.get(), R));
  // No integer corner was found within the tries.
  if (!Search_Integer_Point(point.get(), S.get(), 1)) return nullptr;

  MatrixOwner box(Matrix_Alloc(2 * d, d + 2));
  if (!box) return nullptr;
  for (unsigned j = 0; j < d; j++) {
    Value *lo = box->p[2 * j], *hi = box->p[2 * j + 1];
    lo[0] = hi[0] = 1;
    lo[j + 1] = 1;
    lo[d + 1] = value_neg(point[j + 1]);
    hi[j + 1] = -1;
    // Coordinate j ranges over point..point + sizes - 1, so sizes[j] integer values. For corner 2
    // and size 3, that is 2..4.
    hi[d + 1] = value_sub(value_add(point[j + 1], sizes[j]), 1);
  }
  Polyhedron *result = Constraints2Polyhedron(box.get(), R);
  if (!result) return nullptr;
  HEDRONA_ASSERT(!emptyQ(result), "!emptyQ(H)",
                 "Polyhedron *Polyhedron_Preprocess(Polyhedron *, Value *, unsigned int)");
  return result;
}

// Covers a bounded chamber with a box from the extreme vertex coordinates. Where the requested
// size is too narrow, it enlarges both size and period instead.
Polyhedron *Polyhedron_Preprocess2(Polyhedron *D, Value *sizes, Value *periods, unsigned RayWorkspace) {
  if (!D) return nullptr;
  Polyhedron_Complete(D, POLY_NEED_GENERATORS);
  const unsigned d = D->Dimension;
  MatrixOwner M(Matrix_Alloc(2 * d, d + 2));
  if (!M) return nullptr;
  for (unsigned j = 0; j < d; j++) {
    Value lo = 0, hi = 0;
    for (unsigned i = 0; i < D->NbRays; i++) {
      const Value *v = D->Rays[i];
      const Value den = v[d + 1];
      const Value floor_like = value_div(v[j + 1], den);
      // For a vertex coordinate of 7/2, floor_like is 3 and ceil_like is (7+1)/2 = 4.
      const Value ceil_like = value_div(value_sub(value_add(v[j + 1], den), 1), den);
      if (i == 0 || floor_like < lo) lo = floor_like;
      if (i == 0 || ceil_like > hi) hi = ceil_like;
    }
    Value *low_row = M->p[2 * j], *high_row = M->p[2 * j + 1];
    low_row[0] = high_row[0] = 1;
    low_row[j + 1] = 1;
    low_row[d + 1] = value_neg(lo);
    high_row[j + 1] = -1;
    high_row[d + 1] = hi;

    const Value extent = value_sub(hi, lo);
    if (sizes[j] < extent) {
      // With a wide extent and a size under half of it, no box is made.
      if (extent > 20 && value_mul(2, sizes[j]) < extent) return nullptr;
      if (periods[j] == 0) periods[j] = 1;
      const Value q = value_div(sizes[j], periods[j]);
      // For size 4, period 1 and extent 10: q is 4, periods becomes 15/4 = 3, and sizes becomes 12
      // ≥ 10.
      periods[j] = value_div(value_add(value_add(extent, q), 1), q);
      value_mul_checked(sizes[j], periods[j], q);
    }
  }
  // The upper bound is rewritten as lo + sizes, replacing the hi set above.
  for (unsigned j = 0; j < d; j++) M->p[2 * j + 1][d + 1] = value_add(value_neg(M->p[2 * j][d + 1]), sizes[j]);
  return Constraints2Polyhedron(M.get(), RayWorkspace);
}

// Tightens D by combining each pair of constraints with opposite signs in a variable column j ≥ 2,
// where one of the pair also involves an earlier column. Each combination cancels column j and
// subtracts a size-dependent margin from the constant.
Polyhedron *old_Polyhedron_Preprocess(Polyhedron *D, Value size, unsigned RayWorkspace) {
  if (!D) return nullptr;
  Polyhedron_Complete(D, POLY_NEED_GENERATORS);
  const unsigned d = D->Dimension;
  MatrixOwner M(Matrix_Alloc(RayWorkspace, d + 2));
  if (!M) return nullptr;
  unsigned rows = 0;
  for (unsigned j = 2; j <= d; j++) {
    for (unsigned k = 0; k < D->NbConstraints; k++) {
      const Value *row_k = D->Constraints[k];
      const Value c = row_k[j];
      if (c >= 0) continue;
      for (unsigned l = 0; l < D->NbConstraints; l++) {
        const Value *row_l = D->Constraints[l];
        const Value e = row_l[j];
        if (e <= 0) continue;
        bool earlier = false;
        for (unsigned t = 1; t < j; t++)
          if (row_k[t] != 0 || row_l[t] != 0) earlier = true;
        // A pair is skipped when neither row touches an earlier column, or when M has no room
        // left.
        if (!earlier || rows == RayWorkspace) continue;
        Value minus_c, g;
        value_mul_checked(minus_c, c, -1);
        Gcd(minus_c, e, &g);
        const Value ek = value_div(e, g), cl = value_div(c, g);
        Value *out = M->p[rows];
        out[0] = 1;
        // Column j cancels. For c = -2 and e = 3: g is 1, ek is 3, cl is -2, and 3·(-2) - (-2)·3 =
        // 0.
        for (unsigned t = 1; t <= d + 1; t++) out[t] = value_sub(value_mul(ek, row_k[t]), value_mul(cl, row_l[t]));
        Value shift;
        value_mul_checked(shift, size, ek);
        value_mul_checked(shift, shift, cl);
        // Since cl < 0, the shift size·ek·cl lowers the constant.
        out[d + 1] = value_add(out[d + 1], shift);
        Vector_Gcd(out + 1, d + 1, &g);
        // Normalizes the combined row by its gcd.
        if (g > 1) Vector_Divide(out + 1, out + 1, g, d + 1);
        rows++;
      }
    }
  }
  // Without a qualifying pair, D is returned unchanged as a copy.
  if (rows == 0) return Polyhedron_Copy(D);
  return AddConstraints(M->p[0], rows, D, RayWorkspace);
}
