// Named instance families for the kernel benchmarks and the peer comparison.
//
// Every instance is plain integer data in Hedrona's row layout, so that the
// same rows feed Hedrona and the peer libraries:
//   constraint row: [kind (0 equality, 1 inequality >= 0), a1 .. an, constant]
//   generator row:  [kind (0 line, 1 ray or vertex), x1 .. xn, denominator]
// Names carry the sizes ("cube/d12", "sphere/d8_f60"); the operation is a
// separate field, shown as a prefix ("to_generators/cube/d12").
//
// Coefficients are kept small on purpose: the conversions multiply scalar
// products by row entries, and 64-bit intermediate values must not overflow.
#ifndef HEDRONA_BENCH_FAMILIES_H
#define HEDRONA_BENCH_FAMILIES_H

#include <string>
#include <vector>

struct Matrix;

namespace bench {

struct Rows {
  unsigned dim = 0;
  std::vector<std::vector<long>> rows;  // each dim + 2 wide
};

// What is measured on an instance. New operations (hull, incremental rays,
// intersection, difference) are new enumerators plus one case in each runner.
enum class Op {
  ToGenerators,   // constraints -> generators (Constraints2Polyhedron)
  ToConstraints,  // generators -> constraints (Rays2Polyhedron)
  AddRays,        // polytope of the generators operands[0], then the rows operands[1] added (AddRays)
  Hull,           // hull of the polytopes of the generators operands[0] and [1] (DomainConvex)
  Intersection,   // of the polytopes of the constraints operands[0] and [1] (DomainIntersection)
  Difference,     // integer points of the first not in the second (DomainDifference)
  HullOfMembers,  // hull of the points operands[0], each a one-point member, two halves united first
                  // (DomainUnion, DomainConvex: what domain_test does for a hull); peers: all points at once
  StepConstraints,  // the universe cut by the constraints operands[0] one at a time (AddConstraints)
  StepRays,         // the first point of operands[0], then the others added one at a time (AddRays)
  // The same sequences through the domain operations and SubConstraint (the
  // peers do what they do for StepConstraints and StepRays):
  StepIntersections,  // the universe intersected with the half-space of each constraint in turn (DomainIntersection)
  StepCuts,           // the universe cut by each constraint in turn through SubConstraint (pass 3)
  StepDifferences,    // the universe minus the complement {-c - 1 >= 0} of each constraint c in turn
                      // (DomainDifference), which leaves the integer points of c >= 0
  StepHulls,          // the first point, then the union with a member holding the next point and its hull
                      // (DomainUnion, DomainConvex), point after point
};

struct Instance {
  std::string name;  // family/sizes
  Op op;
  std::vector<Rows> operands;  // one for conversions; two for binary set operations
};

const char *op_name(Op op);
// "op/name", the key every program uses for the instance.
std::string full_name(const Instance &instance);

// Every instance of the conversion families, in a fixed order.
std::vector<Instance> conversion_instances();
// Every instance of the set-operation families: operands built beforehand,
// only the operation timed.
std::vector<Instance> set_operation_instances();
// Every instance that the benchmarks and the comparison run.
std::vector<Instance> all_instances();
// The instance with that full name, or null.
const Instance *find_instance(const std::vector<Instance> &instances, const std::string &full);

// A new Hedrona matrix holding the rows (owned by the caller; Matrix_Free).
Matrix *to_matrix(const Rows &rows);

}  // namespace bench

#endif
