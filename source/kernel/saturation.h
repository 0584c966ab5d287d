// The saturation relation of a finished polyhedron, carried from one
// incremental step to the next. An incremental step starts by recomputing the
// saturation of the existing constraints and generators from their scalar
// products; when the polyhedron is the result of the step before, that
// relation is already known from the step's own saturation rows and costs a
// copy instead of a product per pair.
#ifndef HEDRONA_KERNEL_SATURATION_H
#define HEDRONA_KERNEL_SATURATION_H

#include "hedrona/polyhedron.h"
#include "holders.h"

namespace hedrona_kernel {

// Remove_Redundants (no filter) that also gives, in facets, the saturation of
// the result: one row per constraint of the result, one bit per generator of
// the result (the layout BuildSat gives when the generators act as the
// constraints of a dual computation). Equalities and lines saturate
// everything; the positivity constraint is left by vertices only. facets is
// null when the result is empty or its relation could not be stored.
Polyhedron *remove_redundants_keeping(Matrix *Mat, Matrix *Ray, SatMatrix *Sat, SatMatrixOwner &facets);

// BuildSat(Mat, Ray, ...) without scalar products: a matrix of
// capacity rows (at least Ray->NbRows) and the width of Mat's rows, whose
// first Ray->NbRows rows are those of known widened with zero words.
SatMatrix *widened_sat(const SatMatrix *known, const Matrix *Mat, const Matrix *Ray, unsigned capacity);

// The transpose of a relation of rows rows and columns bits: one row per
// bit, one bit per row (SatMatrix_Transpose without matrices).
SatMatrix *transposed_sat(const SatMatrix *S, unsigned rows, unsigned columns);

// The relation of the polyhedron that the last incremental operation
// (AddConstraints, SubConstraint, AddRays, DomainConvex) returned, kept
// beside it for the next operation handed that polyhedron or a copy of it,
// so that adding constraints or generators one at a time does not rebuild it
// from scalar products. It is kept with a copy of the polyhedron's rows and
// given back only for the same rows; it goes when another result takes its
// place or when the polyhedron is released. Layout of
// remove_redundants_keeping.
void remember_relation(const Polyhedron *P, SatMatrixOwner relation);
// The relation remembered, when P has the rows of the polyhedron remembered
// (P itself or a copy), or null. Taking it forgets it.
SatMatrixOwner take_remembered_relation(const Polyhedron *P);
// Forgets the relation when it belongs to P (called as P is released).
void forget_relation(const Polyhedron *P);

// AddRays that takes in facets the saturation of P (as left by the step that
// built P; anything else must not be passed) and leaves there that of the
// result, or null.
Polyhedron *AddRays(Value *AddedRays, unsigned NbAddedRays, Polyhedron *P, unsigned RayWorkspace,
                              SatMatrixOwner &facets);

}  // namespace hedrona_kernel

#endif
