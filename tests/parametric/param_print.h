// Text of a parametric polyhedron as the enumeration prints it: each vertex
// with its domain, then each chamber's vertex set and domain.
#ifndef HEDRONA_TESTS_PARAM_PRINT_H
#define HEDRONA_TESTS_PARAM_PRINT_H

#include <string>

#include "hedrona/parametric.h"
#include "testing.h"

namespace testing_support {

inline const char *const kNames[] = {"n", "m", "p"};

inline std::string vertices_text(Param_Vertex *V) {
  return print_to_string([&](FILE *f) { Param_Vertices_Print(f, V, kNames); });
}

inline std::string named_text(Polyhedron *D) {
  return print_to_string([&](FILE *f) { Domain_PrintNamed(f, D, kNames); });
}

inline std::string vertex_text(Matrix *coords) {
  return print_to_string([&](FILE *f) { Param_Vertex_Print(f, coords, kNames); });
}

// "Chamber {0 2}:\n" and the named domain, for each chamber.
inline std::string chambers_text(const Param_Polyhedron *PP) {
  std::string s;
  for (Param_Chamber *c = PP->chambers; c; c = c->next) {
    s += "Chamber {";
    for (int i = 0; i < PP->vertex_count; i++)
      if (c->vertex_set && (c->vertex_set[i / 32] & (0x80000000u >> (i % 32))))
        s += (s.back() == '{' ? "" : " ") + std::to_string(i);
    s += "}:\n" + named_text(c->domain);
  }
  return s;
}

}  // namespace testing_support

#endif
