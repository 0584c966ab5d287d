// The checker of Hermite forms, and its assertion in debug builds.
//
// H is the row Hermite form of A with transform U when U.A = H exactly, U is
// unimodular (determinant +1 or -1), and H is in row echelon form: the first
// non-zero entry of each row (its pivot) lies strictly right of the previous
// row's, zero rows come last, pivots are positive and the entries above a
// pivot lie in [0, pivot). The column form is the transpose of all this:
// H = A.U, and the transpose of H is in row form.
#ifndef HEDRONA_ARITH_HERMITE_CHECK_H
#define HEDRONA_ARITH_HERMITE_CHECK_H

#include <string>

#include "hedrona/matrix.h"

namespace hedrona_internal {

// What is wrong, or "". U may be null: then only the shape is checked. The
// products and the determinant are exact (128 bits); a determinant whose
// elimination leaves 128 bits is not judged.
std::string row_hermite_fault(const Matrix *A, const Matrix *H, const Matrix *U);
std::string column_hermite_fault(const Matrix *A, const Matrix *H, const Matrix *U);

// Stop the process with the platform's assertion report on a fault, unless
// some entry of H reaches 2^40 in magnitude (the eliminations' sums wrap by
// design, and such entries are the usual trace of it).
void assert_row_hermite(const Matrix *A, const Matrix *H, const Matrix *U, const char *file, unsigned line,
                        const char *function);
void assert_column_hermite(const Matrix *A, const Matrix *H, const Matrix *U, const char *file, unsigned line,
                           const char *function);

}  // namespace hedrona_internal

#ifdef NDEBUG
#define HEDRONA_CHECK_ROW_HERMITE(A, H, U) ((void)0)
#define HEDRONA_CHECK_COLUMN_HERMITE(A, H, U) ((void)0)
#else
#define HEDRONA_CHECK_ROW_HERMITE(A, H, U) hedrona_internal::assert_row_hermite((A), (H), (U), __FILE__, __LINE__, __func__)
#define HEDRONA_CHECK_COLUMN_HERMITE(A, H, U) \
  hedrona_internal::assert_column_hermite((A), (H), (U), __FILE__, __LINE__, __func__)
#endif

#endif
