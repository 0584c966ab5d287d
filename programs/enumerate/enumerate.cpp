#include "enumerate.h"

#include <string>
#include <vector>

#include "hedrona/ehrhart.h"
#include "program_input.h"

namespace {

using namespace hedrona;
using namespace program_input;

// Parameter i without a name of its own is called by the letter 80 + i.
std::vector<std::string> parameter_names(unsigned m, int count, const char *const *given) {
  std::vector<std::string> names;
  for (unsigned i = 0; i < m; i++)
    names.push_back((int)i < count ? std::string(given[i]) : std::string(1, (char)(80 + i)));
  return names;
}

PolyhedronOwner read_polyhedron(FILE *in, const char *which) {
  MatrixOwner m = read_matrix(in);
  if (!m) {
    fprintf(stderr, "enumerate: %s while reading the %s matrix\n", matrix_failure(in), which);
    return nullptr;
  }
  if (m->NbColumns < 2) {
    fprintf(stderr, "enumerate: the %s matrix has %u columns; a constraint row needs at least 2\n", which,
            m->NbColumns);
    return nullptr;
  }
  PolyhedronOwner P(Constraints2Polyhedron(m.get(), 1024));
  if (!P) fprintf(stderr, "enumerate: the %s matrix does not describe a polyhedron\n", which);
  return P;
}

}  // namespace

int enumerate_main(FILE *in, int count, const char *const *given) {
  int status = 1;
  CATCH(overflow_error) {
    PolyhedronOwner P = read_polyhedron(in, "polyhedron");
    PolyhedronOwner C = P ? read_polyhedron(in, "context") : nullptr;
    if (C && C->Dimension > P->Dimension) {
      fprintf(stderr, "enumerate: the context has %u parameters, more than the polyhedron's %u dimensions\n",
              C->Dimension, P->Dimension);
    } else if (C) {
      const std::vector<std::string> names = parameter_names(C->Dimension, count, given);
      std::vector<const char *> pointers;
      for (const std::string &name : names) pointers.push_back(name.c_str());
      // The array must not be null even without parameters: null means "print nothing".
      pointers.push_back(nullptr);
      overflow_warning_flag = 1;
      EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 1024, pointers.data()));
      status = overflow_warning_flag ? 0 : 1;
    }
    UNCATCH(overflow_error);
  } HANDLER {
    fflush(stdout);
    fprintf(stderr, "enumerate: arithmetic overflow; the values do not fit in 64-bit integers\n");
    status = 1;
  } END_CATCH
  fflush(stdout);
  return status;
}
