// The fast writer of Values must print exactly what fprintf prints with the
// same conversion, for every format the library uses and for the extremes.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "arith/value_format.h"
#include "hedrona/matrix.h"
#include "testing.h"

using testing_support::print_to_string;

namespace {

std::string with_fprintf(const char *format, const std::vector<Value> &values) {
  return print_to_string([&](FILE *out) {
    for (Value v : values) fprintf(out, format, v);
  });
}

std::string with_writer(const char *format, const std::vector<Value> &values) {
  return print_to_string(
      [&](FILE *out) { hedrona_text::ValueFormat(format).write(out, values.data(), (unsigned)values.size()); });
}

TEST(ValueFormat, WritesWhatFprintfWrites) {
  struct Case {
    const char *format;
    bool simple;  // formatted here rather than handed to fprintf
  };
  const Case cases[] = {
      {"%4ld ", true},   {" %4ld  ", true}, {"%ld", true},    {"%ld ", true},  {"[%3ld]", true},
      {"%20ld", true},   {"%25ld|", true},  {"%33ld", true},  {"%64ld", true},
      // Values of one digit take a short way while the whole text fits in 32
      // bytes: a field of 1 or 2 (where the sign fills it), 32 bytes, 33.
      {"%1ld", true},    {"%2ld|", true},   {"%31ld|", true}, {"%32ld|", true},
      {"a prefix longer than sixteen: %5ld, and a suffix as long\n", true},
      {"%0ld", false},  {"%-4ld ", false}, {"%+ld", false},
      {"%4ld %%", false}, {"no conversion", false},
  };
  std::vector<Value> values = {0, 1, -1, 9, -9, 10, 999, -999, 1000, 9999, -9999, 10000, LONG_MAX, LONG_MIN,
                               LONG_MIN + 1, LONG_MAX - 1};
  for (Value v = -12; v <= 12; v++) values.push_back(v);
  std::mt19937_64 rng(19);
  for (int t = 0; t < 20000; t++) {
    const unsigned shift = (unsigned)(rng() % 64);
    Value v = (Value)(rng() >> shift);
    values.push_back(rng() & 1 ? v : -v);
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(hedrona_text::ValueFormat(c.format).simple(), c.simple);
    if (strstr(c.format, "%") == nullptr) continue;  // fprintf would take no Value
    EXPECT_EQ(with_writer(c.format, values), with_fprintf(c.format, values));
  }
}

// A row longer than the writer's buffer is written in pieces, all of it.
TEST(ValueFormat, LongRowsCrossTheBuffer) {
  std::vector<Value> row(5000);
  for (size_t i = 0; i < row.size(); i++) row[i] = (i % 2 ? -1 : 1) * (Value)(i * 7919);
  row[4321] = LONG_MIN;
  EXPECT_EQ(with_writer(" %4ld  ", row), with_fprintf(" %4ld  ", row));
  Matrix *M = Matrix_Alloc(2, 2500);
  for (unsigned j = 0; j < 2500; j++) {
    M->p[0][j] = row[j];
    M->p[1][j] = row[2500 + j];
  }
  std::string expected = "2 2500\n" + with_fprintf("%4ld ", std::vector<Value>(row.begin(), row.begin() + 2500)) + "\n" +
                         with_fprintf("%4ld ", std::vector<Value>(row.begin() + 2500, row.end())) + "\n";
  EXPECT_EQ(print_to_string([&](FILE *out) { Matrix_Print(out, "%4ld ", M); }), expected);
  Matrix_Free(M);
}

}  // namespace
