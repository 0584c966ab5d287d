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

// AddRays that takes in facets the saturation of P (as left by the step that
// built P; anything else must not be passed) and leaves there that of the
// result, or null.
Polyhedron *AddRays(Value *AddedRays, unsigned NbAddedRays, Polyhedron *P, unsigned RayWorkspace,
                              SatMatrixOwner &facets);

}  // namespace hedrona_kernel

#endif
