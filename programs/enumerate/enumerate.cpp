/*
 * Reads a polyhedron and a context as constraint matrices and builds both with a workspace of
 * 1024. It then enumerates the integer points, with one name for each context dimension. The names
 * come from a names file when it gives all of them, otherwise from the command-line names padded
 * with default letters. An overflow trapped while reading or enumerating ends with a message and
 * status 1.
 */
#include "enumerate.h"

#include <cstring>
#include <string>
#include <vector>

#include "hedrona/ehrhart.h"
#include "hedrona/params.h"
#include "program_input.h"

namespace {

using namespace hedrona;
using namespace program_input;

// Parameter i without a name of its own is called by the letter 80 + i.
std::vector<std::string> parameter_names(unsigned m, int count, const char *const *given) {
  std::vector<std::string> names;
  // For m = 3 and one given name "N", this gives N, Q, R: each default letter depends on its
  // position, not on how many defaults come before it.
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
  // Fewer than two columns leave no room for the kind and the constant that every constraint row
  // carries.
  if (m->NbColumns < 2) {
    fprintf(stderr, "enumerate: the %s matrix has %u columns; a constraint row needs at least 2\n", which,
            m->NbColumns);
    return nullptr;
  }
  // 1024 is a plain RayWorkspace size, with neither option bit set.
  PolyhedronOwner P(Constraints2Polyhedron(m.get(), 1024));
  if (!P) fprintf(stderr, "enumerate: the %s matrix does not describe a polyhedron\n", which);
  return P;
}

}  // namespace

int enumerate_main(FILE *in, int count, const char *const *given, FILE *names_file) {
  int status = 1;
  CATCH(overflow_error) {
    PolyhedronOwner P = read_polyhedron(in, "polyhedron");
    // The context is read only when the polyhedron was built. Otherwise C stays null, nothing is
    // enumerated and status stays 1.
    PolyhedronOwner C = P ? read_polyhedron(in, "context") : nullptr;
    if (C && C->Dimension > P->Dimension) {
      fprintf(stderr, "enumerate: the context has %u parameters, more than the polyhedron's %u dimensions\n",
              C->Dimension, P->Dimension);
    } else if (C) {
      std::vector<std::string> names;
      if (names_file) {
        char **read = Read_ParamNames(names_file, (int)C->Dimension);
        // The strings are copied before Free_ParamNames releases them. A null array leaves names
        // empty, so the defaults below take over.
        if (read) names.assign(read, read + C->Dimension);
        Free_ParamNames(read, (int)C->Dimension);
      }
      if (names.size() != C->Dimension) names = parameter_names(C->Dimension, count, given);
      std::vector<const char *> pointers;
      for (const std::string &name : names) pointers.push_back(name.c_str());
      // The array must not be null even without parameters: null means "print nothing".
      pointers.push_back(nullptr);
      overflow_warning_flag = 1;
      EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 1024, pointers.data()));
      // Status is 0 only when the flag is still nonzero after the enumeration.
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

int enumerate_command(FILE *in, int argc, const char *const *argv) {
  // "-n" counts only as argv[1] and only with exactly one file after it. Otherwise every argument
  // after the program name is a parameter name.
  if (argc >= 2 && strcmp(argv[1], "-n") == 0) {
    FILE *names = argc == 3 ? fopen(argv[2], "r") : nullptr;
    if (!names) {
      if (argc == 3) fprintf(stderr, "enumerate: cannot open the names file %s\n", argv[2]);
      fprintf(stderr, "Usage: enumerate [-n FILE | NAME...] < polyhedron-and-context\n");
      return 1;
    }
    const int status = enumerate_main(in, 0, nullptr, names);
    fclose(names);
    return status;
  }
  return enumerate_main(in, argc - 1, argv + 1);
}
