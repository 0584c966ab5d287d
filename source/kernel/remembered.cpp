// The saturation relation of the last incremental result, kept for the
// operation that continues from it. One slot: a sequence of steps hands each
// result (or a copy of it) to the next step, and anything else finds rows
// that differ and rebuilds the relation as before.
#include <cstring>

#include "saturation.h"

using namespace hedrona_kernel;

namespace {

// Plain storage, released by hand: the slot may still hold a relation when
// static destructors run, and a polyhedron released then must find it
// intact. The copy of the rows comes from malloc, not from the Value-array
// cache, whose blocks it would otherwise reorder.
struct Slot {
  const Polyhedron *P = nullptr;
  unsigned Dimension = 0, NbConstraints = 0, NbRays = 0;
  Value *rows = nullptr;
  SatMatrix *relation = nullptr;
};
Slot slot;

void clear() {
  free(slot.rows);
  SatMatrix_Free(slot.relation);
  slot = Slot();
}

size_t values_of(const Polyhedron *P) { return ((size_t)P->NbConstraints + P->NbRays) * (P->Dimension + 2); }

// Rows of P in order, constraints then rays, one after the other.
template <class F>
void for_each_row(const Polyhedron *P, F f) {
  const size_t width = P->Dimension + 2;
  size_t at = 0;
  for (unsigned i = 0; i < P->NbConstraints; i++, at += width) f(P->Constraints[i], at, width);
  for (unsigned i = 0; i < P->NbRays; i++, at += width) f(P->Rays[i], at, width);
}

bool unchanged(const Polyhedron *P) {
  if (P->Dimension != slot.Dimension || P->NbConstraints != slot.NbConstraints || P->NbRays != slot.NbRays)
    return false;
  bool same = true;
  for_each_row(P, [&](const Value *row, size_t at, size_t width) {
    if (same && memcmp(row, slot.rows + at, width * sizeof(Value)) != 0) same = false;
  });
  return same;
}

}  // namespace

void hedrona_kernel::remember_relation(const Polyhedron *P, SatMatrixOwner relation) {
  clear();
  if (!P || !relation || (unsigned)relation->NbRows != P->NbConstraints ||
      (unsigned)relation->NbColumns != sat_words(P->NbRays))
    return;
  // Without room for the copy nothing is remembered; the next step rebuilds.
  Value *rows = static_cast<Value *>(malloc(values_of(P) > 0 ? values_of(P) * sizeof(Value) : 1));
  if (!rows) return;
  for_each_row(P, [&](const Value *row, size_t at, size_t width) { memcpy(rows + at, row, width * sizeof(Value)); });
  slot.P = P;
  slot.Dimension = P->Dimension;
  slot.NbConstraints = P->NbConstraints;
  slot.NbRays = P->NbRays;
  slot.rows = rows;
  slot.relation = relation.release();
}

SatMatrixOwner hedrona_kernel::take_remembered_relation(const Polyhedron *P) {
  if (!P || !slot.P) return SatMatrixOwner();
  // The relation depends on the rows alone, so a copy of the polyhedron
  // remembered (DomainUnion copies its members) may take it too.
  if (!unchanged(P)) {
    if (P == slot.P) clear();  // changed in place: it will not match again
    return SatMatrixOwner();
  }
  SatMatrixOwner relation(slot.relation);
  slot.relation = nullptr;
  clear();
  return relation;
}

void hedrona_kernel::forget_relation(const Polyhedron *P) {
  if (P && P == slot.P) clear();
}
