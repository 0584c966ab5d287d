// The invariant checker for polyhedra, used by every property test, and small
// helpers around the kernel's builders.
#ifndef HEDRONA_TESTS_POLYHEDRON_CHECK_H
#define HEDRONA_TESTS_POLYHEDRON_CHECK_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hedrona/polyhedron.h"
#include "kernel/invariants.h"
#include "testing.h"

namespace testing_support {

// The library's checker decides; these wrap it for GoogleTest.
using hedrona_internal::PrimitiveRows;
using hedrona_internal::kNoPrimitiveRows;
using hedrona_internal::kPrimitiveConstraints;
using hedrona_internal::kPrimitiveGenerators;

// Success when P is a well-formed polyhedron: flags 0x1F (both systems) or
// 0x11 (constraints only); kinds and counts of equalities and lines coherent,
// equalities and lines first and independent; every generator satisfies every
// constraint; the empty polyhedron in its canonical form; and both systems
// minimal: every inequality a facet (saturated by at least as many
// generators as the pointed part's dimension, never by all), every generator
// extreme, and no saturation set contained in another.
::testing::AssertionResult PolyhedronOK(const Polyhedron *P, unsigned primitive = kPrimitiveGenerators);

// Success when A and B describe the same set: every generator of each
// satisfies every constraint of the other (both must carry generators).
::testing::AssertionResult SameSet(const Polyhedron *A, const Polyhedron *B);

// Scalar product of a constraint and a generator over columns 1..width-1, in
// 128 bits.
__int128 scalar_product(const Value *constraint, const Value *generator, unsigned width);

// The constraint rows of P (counts as the kernel reports them).
Rows constraint_rows(const Polyhedron *P);
Rows generator_rows(const Polyhedron *P);

// Builders on a private copy of the rows (the kernel uses its argument as
// working storage).
DomainOwner from_constraints(const Rows &rows, unsigned width, unsigned workspace = 0);
DomainOwner from_generators(const Rows &rows, unsigned width, unsigned workspace = 0);

// Appends member at the end of domain, whose last member is last (null while
// the domain is empty); last moves on to the new member.
void append_member(DomainOwner &domain, Polyhedron *&last, DomainOwner member);

// Polyhedron_Print with "%4ld ".
std::string polyhedron_text(Polyhedron *D);

}  // namespace testing_support

#endif
