// Saturation matrices: one bit per (generator, constraint) pair, set when the
// generator leaves the constraint's hyperplane.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "holders.h"
#include "saturation.h"
#include "arith/report.h"
#include "arith/protect.h"

using namespace hedrona_kernel;

SatMatrix *SMAlloc(int rows, int columns) {
  SatMatrix *S = (SatMatrix *)malloc(sizeof(SatMatrix));
  if (!S) {
    out_of_memory("SMAlloc");
    return nullptr;
  }
  S->NbRows = rows;
  S->NbColumns = columns;
  S->p = nullptr;
  S->p_init = nullptr;
  if (rows <= 0 || columns <= 0) return S;
  uint64_t words = (uint64_t)rows * (uint64_t)columns;
  S->p = (unsigned **)malloc((size_t)rows * sizeof(unsigned *));
  if (S->p && words <= SIZE_MAX / sizeof(unsigned)) S->p_init = (unsigned *)malloc((size_t)words * sizeof(unsigned));
  if (!S->p || !S->p_init) {
    free(S->p);
    free(S);
    out_of_memory("SMAlloc");
    return nullptr;
  }
  for (int i = 0; i < rows; i++) S->p[i] = S->p_init + (size_t)i * columns;
  return S;
}

void SatMatrix_Free(SatMatrix *S) {
  if (!S) return;
  if (S->p) {
    free(S->p_init);
    free(S->p);
  }
  free(S);
}

void SatMatrix_Extend(SatMatrix *S, const Matrix *Mat, int rows) {
  int width = (int)sat_words(Mat->NbRows);
  size_t words = (size_t)rows * (size_t)width;
  unsigned **p = (unsigned **)realloc(S->p, (size_t)(rows > 0 ? rows : 1) * sizeof(unsigned *));
  if (!p) {
    out_of_memory("SatMatrix_Extend");
    return;
  }
  S->p = p;
  unsigned *block = (unsigned *)realloc(S->p_init, (words > 0 ? words : 1) * sizeof(unsigned));
  if (!block) {
    // The pointer array is larger now but still points at the old block.
    out_of_memory("SatMatrix_Extend");
    return;
  }
  S->p_init = block;
  for (int i = 0; i < rows; i++) S->p[i] = S->p_init + (size_t)i * width;
  S->NbRows = rows;
  S->NbColumns = width;
}

namespace {

// Transposes a 32 x 32 block of bits in place: bit c (counted from the top)
// of word r trades places with bit r of word c, by swapping ever smaller
// off-diagonal sub-blocks.
void transpose_block(unsigned a[32]) {
  unsigned mask = 0x0000FFFFu;
  for (unsigned j = 16; j != 0; j >>= 1, mask ^= mask << j)
    for (unsigned k = 0; k < 32; k = (k + j + 1) & ~j) {
      const unsigned t = (a[k] ^ (a[k + j] >> j)) & mask;
      a[k] ^= t;
      a[k + j] ^= t << j;
    }
}

}  // namespace

SatMatrix *SatMatrix_Transpose(const Matrix *Mat, const Matrix *Ray, const SatMatrix *Sat) {
  return transposed_sat(Sat, Mat->NbRows, Ray->NbRows);
}

SatMatrix *hedrona_kernel::transposed_sat(const SatMatrix *Sat, unsigned rows, unsigned columns) {
  int width = rows == 0 ? 0 : (int)sat_words(rows);
  SatMatrix *T = SMAlloc((int)columns, width);
  if (!T || width == 0 || columns == 0) return T;
  memset(T->p_init, 0, (size_t)columns * width * sizeof(unsigned));
  // Block by block of 32 x 32 pairs. Bits past the last column in a row land
  // in block rows that are not copied out.
  unsigned block[32];
  for (unsigned kw = 0; kw < (unsigned)width; kw++) {
    const unsigned k0 = kw * 32, krows = rows - k0 < 32 ? rows - k0 : 32;
    for (unsigned w = 0; w < sat_words(columns); w++) {
      const unsigned i0 = w * 32, icolumns = columns - i0 < 32 ? columns - i0 : 32;
      unsigned any = 0;
      for (unsigned r = 0; r < 32; r++) {
        block[r] = r < krows ? Sat->p[k0 + r][w] : 0;
        any |= block[r];
      }
      if (!any) continue;
      transpose_block(block);
      for (unsigned c = 0; c < icolumns; c++) T->p[i0 + c][kw] = block[c];
    }
  }
  return T;
}

SatMatrix *BuildSat(Matrix *Mat, Matrix *Ray, unsigned NbConstraints, unsigned capacity) {
  SatMatrixOwner S;
  PROTECT(all_exceptions_mask) {
    int width = (int)sat_words(Mat->NbRows);
    // A capacity below the generator count would leave rows without storage.
    unsigned rows = capacity > Ray->NbRows ? capacity : Ray->NbRows;
    S.reset(SMAlloc((int)rows, width));
    if (!S) return nullptr;
    S->NbRows = (int)Ray->NbRows;
    if (Ray->NbRows > 0) memset(S->p_init, 0, (size_t)Ray->NbRows * width * sizeof(unsigned));
    for (unsigned j = 0; j < NbConstraints; j++) {
      const Value *c = Mat->p[j];
      for (unsigned k = 0; k < Ray->NbRows; k++) {
        Value *r = Ray->p[k];
        Value sum = 0;
        for (unsigned l = 1; l < Mat->NbColumns; l++) sum = value_addmul(sum, c[l], r[l]);
        r[0] = sum;
      }
      unsigned jw = sat_word(j), jb = sat_bit(j);
      for (unsigned k = 0; k < Ray->NbRows; k++)
        if (Ray->p[k][0] != 0) S->p[k][jw] |= jb;
    }
  }
  ON_UNWIND { RETHROW(); }
  END_PROTECT
  return S.release();
}

SatMatrix *hedrona_kernel::widened_sat(const SatMatrix *known, const Matrix *Mat, const Matrix *Ray,
                                       unsigned capacity) {
  const unsigned width = sat_words(Mat->NbRows), rows = Ray->NbRows;
  SatMatrix *S = SMAlloc((int)(capacity > rows ? capacity : rows), (int)width);
  if (!S) return nullptr;
  S->NbRows = (int)rows;
  const unsigned have = known->NbColumns > 0 ? (unsigned)known->NbColumns : 0;
  const unsigned copied = have < width ? have : width;
  for (unsigned i = 0; i < rows; i++) {
    memcpy(S->p[i], known->p[i], (size_t)copied * sizeof(unsigned));
    if (copied < width) memset(S->p[i] + copied, 0, (size_t)(width - copied) * sizeof(unsigned));
  }
  return S;
}
