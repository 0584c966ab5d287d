// Matrix storage and the matrix text format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hedrona/matrix.h"
#include "testing.h"

using namespace testing_support;

namespace {

// Holds the outcome of one Matrix_Read_File call: ok is set only when a matrix came back, err is
// everything written to stderr, and the shape and values stay at their defaults on failure.
struct ReadResult {
  bool ok = false;
  unsigned rows = 0, columns = 0;
  Rows values;
  std::string err;
  std::string rest;  // what the reader left in the stream
};

// Drains the stream after the read and before fclose so rest shows exactly where the reader
// stopped; the matrix is copied into plain rows and freed at once, so no case owns anything
// afterwards.
ReadResult read_text(const std::string &text) {
  ReadResult r;
  FILE *in = text_stream(text);
  Matrix *m = nullptr;
  r.err = capture_stderr([&] { m = Matrix_Read_File(in); });
  int c;
  while ((c = fgetc(in)) != EOF) r.rest.push_back((char)c);
  fclose(in);
  if (m) {
    r.ok = true;
    r.rows = m->NbRows;
    r.columns = m->NbColumns;
    r.values = matrix_rows(m);
    Matrix_Free(m);
  }
  return r;
}

// With zero rows or zero columns no element block is allocated. For 2x3, both row pointers index
// one contiguous block at stride 3, which may be larger than 6 values, and all entries start at 0.
TEST(MatrixStorage, AllocShapes) {
  Matrix *m = Matrix_Alloc(0, 5);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->p, nullptr);
  EXPECT_EQ(m->p_init, nullptr);
  EXPECT_EQ(m->p_init_size, 0);
  Matrix_Free(m);
  m = Matrix_Alloc(3, 0);
  EXPECT_EQ(m->p, nullptr);
  Matrix_Free(m);
  m = Matrix_Alloc(2, 3);
  EXPECT_GE(m->p_init_size, 6);
  for (unsigned i = 0; i < 2; i++) EXPECT_EQ(m->p[i], m->p_init + 3 * i);
  EXPECT_EQ(matrix_rows(m), (Rows{{0, 0, 0}, {0, 0, 0}}));
  Matrix_Free(m);
}

TEST(MatrixStorage, AllocRefusesSizesBeyondTheIntRange) {
  Matrix *m = nullptr;
  // 70000 * 70000 = 4.9e9 exceeds the int range, so Alloc prints its message and returns null.
  std::string err = capture_stderr([&] { m = Matrix_Alloc(70000, 70000); });
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(err, "?Matrix_Alloc: out of memory space\n");
}

TEST(MatrixStorage, ExtendGrowsACachedBlockExactly) {
  int size;
  while (value_cache_count() > 0) free(value_block_take(0, &size));
  Value *b8 = (Value *)malloc(8 * sizeof(Value));
  for (int i = 0; i < 8; i++) b8[i] = 50;
  value_block_give(b8, 8);
  Matrix *m = Matrix_Alloc(2, 3);
  // Two by three needs 6 values, but the cached 8-value block is reused whole.
  EXPECT_EQ(m->p_init_size, 8);
  m->p[1][2] = 9;
  // Three rows need 9 values, more than 8, so the block grows to exactly 9. The 9 already stored
  // at [1][2] survives, the new row is zeroed, and the row pointers are rebuilt at stride 3.
  Matrix_Extend(m, 3);
  EXPECT_EQ(m->NbRows, 3u);
  EXPECT_EQ(m->p_init_size, 9);
  EXPECT_EQ(matrix_rows(m), (Rows{{0, 0, 0}, {0, 0, 9}, {0, 0, 0}}));
  for (unsigned i = 0; i < 3; i++) EXPECT_EQ(m->p[i], m->p_init + 3 * i);
  // A block already large enough is kept; the unused tail is cleared.
  Matrix_Extend(m, 3);
  EXPECT_EQ(m->p_init_size, 9);
  Matrix_Free(m);
  Matrix *z = Matrix_Alloc(0, 2);
  // Extending a matrix that has no block yields 4 zeroed rows.
  Matrix_Extend(z, 4);
  EXPECT_EQ(matrix_rows(z), Rows(4, Row{0, 0}));
  Matrix_Free(z);
}

// Output is a "rows columns" header followed by one line per row; a supplied format is printed
// after each element as given, so "%ld," yields "1,-2,". Zero rows print only the header, and zero
// columns print an empty line per row.
TEST(MatrixText, PrintFormats) {
  struct Case {
    Rows rows;
    unsigned columns;
    const char *format;
    const char *text;
  } cases[] = {
      {{{1, -2}, {30, 4}}, 2, nullptr, "2 2\n    1     -2  \n   30      4  \n"},
      {{{1, -2}}, 2, "%ld,", "1 2\n1,-2,\n"},
      {{}, 3, nullptr, "0 3\n"},
      {{{}, {}}, 0, nullptr, "2 0\n\n"},
  };
  for (const Case &c : cases) {
    MatrixOwner m = make_matrix(c.rows, c.columns);
    EXPECT_EQ(print_to_string([&](FILE *f) { Matrix_Print(f, c.format, m.get()); }), c.text);
  }
}

// The expectations show that a short row reports "not enough columns" and continues with values
// from the next line ({1, 2, 3} then {4, 5, 0}). A token like "x9" gives 0, "#" ends a line, extra
// values are ignored, and numbers beyond the range clamp to VALUE_MAX or VALUE_MIN.
TEST(MatrixText, ReadCases) {
  struct Case {
    const char *text;
    unsigned rows, columns;
    Rows values;
    const char *err;
  } cases[] = {
      {"2 2\n\n# c\n1 2\n3 4\n", 2, 2, {{1, 2}, {3, 4}}, ""},
      {"2 3\n1 2\n3 4 5\n", 2, 3, {{1, 2, 3}, {4, 5, 0}}, "?Matrix_Read: not enough columns\n"},
      {"2 3\n1 2 \n3 4 5\n", 2, 3, {{1, 2, 3}, {4, 5, 0}}, "?Matrix_Read: not enough columns\n"},
      {"1 3\n7 x9 -2\n", 1, 3, {{7, 0, -2}}, ""},
      {"1 3\n7 9#x -2\n", 1, 3, {{7, 9, -2}}, ""},
      {"1 3\n5 6 7 8 # c\n", 1, 3, {{5, 6, 7}}, ""},
      // Header search: comments, lines with one number and garbage are skipped.
      {"# m\n5\nhello\n  1 2 extra\n+3 -4\n", 1, 2, {{3, -4}}, ""},
      {"1 2\n   \t\n  # indented comment\n-0 +7\n", 1, 2, {{0, 7}}, ""},
      {"1 1\n99999999999999999999999\n", 1, 1, {{VALUE_MAX}}, ""},
      {"1 1\n-99999999999999999999999\n", 1, 1, {{VALUE_MIN}}, ""},
      // The edges of the range: exact, one past (clamped), and the numbers
      // whose last digit decides.
      {"1 5\n9223372036854775807 9223372036854775808 922337203685477580 9223372036854775799 9223372036854775800\n",
       1, 5, {{VALUE_MAX, VALUE_MAX, 922337203685477580, 9223372036854775799, 9223372036854775800}}, ""},
      {"1 3\n-9223372036854775808 -9223372036854775809 -92233720368547758080\n", 1, 3,
       {{VALUE_MIN, VALUE_MIN, VALUE_MIN}}, ""},
      // Every white space character of "%ld" separates numbers.
      {"1 6\n1\t2\v3\f4\r5 6\n", 1, 6, {{1, 2, 3, 4, 5, 6}}, ""},
      {"2 0\nanything\nat all\n", 2, 0, {{}, {}}, ""},
      {"0 4\n1 2 3 4\n", 0, 4, {}, ""},
      // End of input while rows are still expected: the rest stays 0.
      {"3 2\n1 2\n", 3, 2, {{1, 2}, {0, 0}, {0, 0}}, "?Matrix_Read: not enough rows\n"},
      {"2 2\n1\n", 2, 2, {{1, 0}, {0, 0}},
       "?Matrix_Read: not enough columns\n?Matrix_Read: not enough rows\n"},
  };
  for (const Case &c : cases) {
    ReadResult r = read_text(c.text);
    ASSERT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.rows, c.rows) << c.text;
    EXPECT_EQ(r.columns, c.columns) << c.text;
    EXPECT_EQ(r.values, c.values) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
  }
}

TEST(MatrixText, ReadStopsAfterItsRows) {
  // The reader consumes only the header and its single row, so the next block of text is left
  // unread.
  ReadResult r = read_text("1 2\n1 2\nD 3\n2 2\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.rest, "D 3\n2 2\n");
}

TEST(MatrixText, LongLinesAreReadInPieces) {
  // 1023 characters make one line; the rest of a longer line is another.
  std::string first(1019, ' ');
  // The 1019 spaces plus "7" and three more spaces make 1023 characters, so that piece yields 7
  // for row 0 and the rest of the line, "8\n", yields row 1.
  std::string text = "2 1\n" + first + "7   8\n";
  ReadResult r = read_text(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.values, (Rows{{7}, {8}}));
}

// Empty input, or input with no two-number header, gives null without a message. Negative counts,
// counts past the int range (2147483648 is 2^31) and a product like 100000 * 100000 = 1e10 each
// give a message.
TEST(MatrixText, BadHeadersGiveNullAndAMessage) {
  struct Case {
    const char *text;
    const char *err;
  } cases[] = {
      {"", ""},
      {"# only a comment\n7\n", ""},
      {"-1 3\n", "?Matrix_Read: negative row or column count\n"},
      {"3 -1\n", "?Matrix_Read: negative row or column count\n"},
      {"100000 100000\n", "?Matrix_Read: matrix too large\n"},
      {"2147483648 1\n", "?Matrix_Read: matrix too large\n"},
      {"99999999999999999999 1\n", "?Matrix_Read: matrix too large\n"},
      {"1 99999999999999999999\n", "?Matrix_Read: matrix too large\n"},
  };
  for (const Case &c : cases) {
    ReadResult r = read_text(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
  }
}

// Text printed with the default format must read back to the same shape and values, including
// VALUE_MIN, VALUE_MAX and empty shapes, with nothing on stderr.
TEST(MatrixText, PrintThenReadRoundTrips) {
  struct Case {
    Rows rows;
    unsigned columns;
  } cases[] = {
      {{{1, 2, 3}, {-4, 5, -6}}, 3},
      {{{VALUE_MIN, VALUE_MAX}}, 2},
      {{}, 4},
      {{{}, {}, {}}, 0},
      {{{0}}, 1},
      {{{123456789012345, -1, 0, 42, 7}}, 5},
  };
  for (const Case &c : cases) {
    MatrixOwner m = make_matrix(c.rows, c.columns);
    std::string text = print_to_string([&](FILE *f) { Matrix_Print(f, nullptr, m.get()); });
    ReadResult r = read_text(text);
    ASSERT_TRUE(r.ok) << text;
    EXPECT_EQ(r.rows, m->NbRows);
    EXPECT_EQ(r.columns, c.columns);
    EXPECT_EQ(r.values, matrix_rows(m.get()));
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
