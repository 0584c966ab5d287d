// Matrix storage on the Value-array cache, and the matrix text format.
#include <cstdlib>
#include <cstring>

#include "hedrona/matrix.h"
#include "text_input.h"
#include "value_format.h"
#include "arith/report.h"

// Keeps each matrix in one contiguous block of Values from the value-block cache, with p holding a
// pointer to the start of each row inside that block. It also reads and writes the text form: a
// line with the row and column counts, then one line per row. Matrix_Read_File finds the counts,
// bounds them by Matrix_Read_Limit, allocates, and lets Matrix_Read_Input_File fill in the
// entries. Matrix_Free hands the block back with the size recorded in p_init_size, so p_init and
// p_init_size must stay paired.
long Matrix_Read_Limit = MATRIX_READ_MAX_VALUES;

Matrix *Matrix_Alloc(unsigned NbRows, unsigned NbColumns) {
  Matrix *m = (Matrix *)malloc(sizeof(Matrix));
  if (!m) {
    out_of_memory("Matrix_Alloc");
    return nullptr;
  }
  m->NbRows = NbRows;
  m->NbColumns = NbColumns;
  m->p = nullptr;
  m->p_init = nullptr;
  m->p_init_size = 0;
  // A matrix with no rows or no columns keeps p and p_init null, and freeing it releases only the
  // header.
  if (NbRows == 0 || NbColumns == 0) return m;
  uint64_t total = (uint64_t)NbRows * NbColumns;
  // value_block_take takes an int count, so totals past INT32_MAX fail; for example, 65536 x 65536
  // = 2^32.
  if (total > (uint64_t)INT32_MAX) {
    free(m);
    out_of_memory("Matrix_Alloc");
    return nullptr;
  }
  m->p = (Value **)malloc((size_t)NbRows * sizeof(Value *));
  // p_init_size receives the size the cache reports, and Matrix_Free must give the block back with
  // that size.
  if (m->p) m->p_init = value_block_take((int)total, &m->p_init_size);
  if (!m->p || !m->p_init) {
    free(m->p);
    free(m);
    out_of_memory("Matrix_Alloc");
    return nullptr;
  }
  for (unsigned i = 0; i < NbRows; i++) m->p[i] = m->p_init + (size_t)i * NbColumns;
  return m;
}

void Matrix_Free(Matrix *matrix) {
  if (!matrix) return;
  if (matrix->p_init) value_block_give(matrix->p_init, matrix->p_init_size);
  free(matrix->p);
  free(matrix);
}

// Changes the row count and keeps the existing entries. On an early failure the matrix keeps its
// old row count, and a shrink keeps the larger block.
void Matrix_Extend(Matrix *matrix, unsigned NbRows) {
  uint64_t total = (uint64_t)NbRows * matrix->NbColumns;
  if (total > (uint64_t)INT32_MAX) {
    out_of_memory("Matrix_Extend");
    return;
  }
  // At least one pointer is requested, so a change to zero rows never makes a zero-size realloc.
  Value **rows = (Value **)realloc(matrix->p, (size_t)(NbRows > 0 ? NbRows : 1) * sizeof(Value *));
  if (!rows) {
    out_of_memory("Matrix_Extend");
    return;
  }
  matrix->p = rows;
  if ((uint64_t)matrix->p_init_size < total) {
    Value *block = (Value *)realloc(matrix->p_init, (size_t)total * sizeof(Value));
    if (!block) {
      out_of_memory("Matrix_Extend");
      return;
    }
    matrix->p_init = block;
    matrix->p_init_size = (int)total;
  }
  // Only the newly exposed entries are zeroed; for example, extending 2 x 3 to 4 rows clears
  // indices 6 to 11.
  for (uint64_t i = (uint64_t)matrix->NbRows * matrix->NbColumns; i < total; i++) matrix->p_init[i] = 0;
  // The block may have moved, so every row pointer is recomputed, not just the new ones.
  for (unsigned i = 0; i < NbRows; i++) matrix->p[i] = matrix->p_init + (size_t)i * matrix->NbColumns;
  matrix->NbRows = NbRows;
}

void Matrix_Print(FILE *out, const char *format, Matrix *matrix) {
  fprintf(out, "%d %d\n", (int)matrix->NbRows, (int)matrix->NbColumns);
  // With no columns, only the header and one empty line are written, whatever the row count.
  if (matrix->NbColumns == 0) {
    fprintf(out, "\n");
    return;
  }
  const hedrona_text::ValueFormat f(format ? format : " %4ld  ");
  hedrona_text::ValueFormat::TextBuffer text(out);
  for (unsigned i = 0; i < matrix->NbRows; i++) {
    f.values(text, matrix->p[i], matrix->NbColumns);
    text.text("\n");
  }
}

namespace {

// Reads one line of at most 1023 characters; longer lines come in pieces.
bool read_line(FILE *in, char *line) { return fgets(line, 1024, in) != nullptr; }

// A line counts as blank when only spaces come before its end, and as a comment when its first
// non-space character is '#'.
bool is_blank_or_comment(const char *line) {
  const char *c = line;
  while (*c && *c != '\n' && hedrona_text::is_space(*c)) c++;
  return *c == '\0' || *c == '\n' || *c == '#';
}

}  // namespace

// pos runs through p_init across all rows, and the pos < total guard keeps writes inside the
// block. Each line contributes at most NbColumns tokens, and any further tokens on it are ignored.
void Matrix_Read_Input_File(Matrix *matrix, FILE *in) {
  if (matrix->NbRows == 0) return;
  uint64_t total = (uint64_t)matrix->NbRows * matrix->NbColumns;
  uint64_t pos = 0;
  char line[1024];
  for (unsigned row = 0; row < matrix->NbRows;) {
    if (!read_line(in, line)) {
      // The rows that the input does not hold stay 0; rows without columns
      // lose nothing.
      if (matrix->NbColumns > 0) errormsg1("Matrix_Read", "baddim", "not enough rows");
      return;
    }
    // Blank and comment lines do not count as rows, so they may appear between rows.
    if (is_blank_or_comment(line)) continue;
    row++;
    const char *c = line;
    unsigned tokens = 0;
    while (tokens < matrix->NbColumns) {
      while (hedrona_text::is_space(*c)) c++;
      if (!*c) break;
      // A token that does not start with a number leaves its Value 0; what
      // follows its number up to the next blank is passed over.
      Value v;
      // used is the number of characters the number took, or 0 when the token does not start with
      // one.
      const int used = hedrona_text::parse_value_prefix(c, &v);
      if (used > 0 && pos < total) matrix->p_init[pos] = v;
      c += used;
      while (*c && !hedrona_text::is_space(*c)) c++;
      pos++;
      tokens++;
    }
    if (tokens < matrix->NbColumns) errormsg1("Matrix_Read", "baddim", "not enough columns");
  }
}

void Matrix_Read_Input(Matrix *matrix) { Matrix_Read_Input_File(matrix, stdin); }

Matrix *Matrix_Read_File(FILE *in) {
  char line[1024];
  Value rows = 0, columns = 0;
  for (;;) {
    if (!read_line(in, line)) return nullptr;
    // Only lines that begin with a newline or '#' are skipped here; any line whose first two
    // counts fail to parse is skipped below as well.
    if (line[0] == '\n' || line[0] == '#') continue;
    int used = 0, used2 = 0;
    if (!hedrona_text::parse_count_prefix(line, &rows, &used)) continue;
    if (!hedrona_text::parse_count_prefix(line + used, &columns, &used2)) continue;
    break;
  }
  if (rows < 0 || columns < 0) {
    errormsg1("Matrix_Read", "baddim", "negative row or column count");
    return nullptr;
  }
  // Each count is bounded too: a matrix without rows can still ask for
  // transforms as wide as its columns.
  if (rows > Matrix_Read_Limit || columns > Matrix_Read_Limit || (columns > 0 && rows > Matrix_Read_Limit / columns)) {
    errormsg1("Matrix_Read", "baddim", "matrix too large");
    return nullptr;
  }
  Matrix *matrix = Matrix_Alloc((unsigned)rows, (unsigned)columns);
  if (!matrix) {
    out_of_memory("Matrix_Read");
    return nullptr;
  }
  // The matrix is returned even when the read reported missing rows or columns.
  Matrix_Read_Input_File(matrix, in);
  return matrix;
}

Matrix *Matrix_Read(void) { return Matrix_Read_File(stdin); }
