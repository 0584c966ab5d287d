// Writes the domain_test input of a hull-of-members instance: the points as
// one-point members (each given by its equalities, the way kernel_bench
// builds them), split into two domains, then operation 1 (union and hull).
// The whole-process mode of compare.sh feeds it to domain_test and to
// ppl_hull.
//
//   hull_input --list        the names of the instances
//   hull_input NAME          the input of hull_members/NAME's points
#include <cstdio>
#include <cstring>
#include <string>

#include "families.h"

namespace {

void write_member(const bench::Rows &points, size_t i) {
  const unsigned d = points.dim;
  const std::vector<long> &x = points.rows[i];
  printf("%u %u\n", d, d + 2);
  for (unsigned j = 0; j < d; j++) {
    // x_j = p / q as q x_j - p = 0.
    printf("0");
    for (unsigned k = 0; k < d; k++) printf(" %ld", k == j ? x[d + 1] : 0l);
    printf(" %ld\n", -x[j + 1]);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<bench::Instance> instances = bench::set_operation_instances();
  if (argc == 2 && strcmp(argv[1], "--list") == 0) {
    for (const bench::Instance &i : instances)
      if (i.op == bench::Op::HullOfMembers) printf("%s\n", i.name.c_str());
    return 0;
  }
  const bench::Instance *instance =
      argc == 2 ? bench::find_instance(instances, std::string("hull_members/") + argv[1]) : nullptr;
  if (!instance) {
    fprintf(stderr, "usage: hull_input --list | hull_input NAME (one of --list)\n");
    return 2;
  }
  const bench::Rows &points = instance->operands[0];
  const size_t half = points.rows.size() / 2;
  printf("D %zu\n", half);
  for (size_t i = 0; i < half; i++) write_member(points, i);
  printf("D %zu\n", points.rows.size() - half);
  for (size_t i = half; i < points.rows.size(); i++) write_member(points, i);
  printf("F 1\n");
  return 0;
}
