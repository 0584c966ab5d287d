// Helpers shared by the library's tests.
#ifndef HEDRONA_TESTS_TESTING_H
#define HEDRONA_TESTS_TESTING_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hedrona/matrix.h"

namespace testing_support {

// The library's owners (MatrixOwner, DomainOwner, ...).
using namespace hedrona;

using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// A new matrix holding rows (all of the given width).
MatrixOwner make_matrix(const Rows &rows, unsigned columns);
Rows matrix_rows(const Matrix *m);

// Runs fn with standard error sent to a file and returns what it wrote.
std::string capture_stderr(const std::function<void()> &fn);
// The same for standard output.
std::string capture_stdout(const std::function<void()> &fn);

// PARI/GP, an independent oracle: whether gp is on the path, and the whole
// output of a gp script (run with a 64 MB stack, standard error included).
bool have_gp();
std::string run_gp(const std::string &script);

// A readable stream over text; fclose it when done.
FILE *text_stream(const std::string &text);

// Everything written to a stream by fn(stream).
std::string print_to_string(const std::function<void(FILE *)> &fn);

// The function from which fn raised overflow_error (read from the trace line
// of the catch), or "" when fn returned normally.
std::string raised_from(const std::function<void()> &fn);
inline bool raises_overflow(const std::function<void()> &fn) { return !raised_from(fn).empty(); }

}  // namespace testing_support

#endif
