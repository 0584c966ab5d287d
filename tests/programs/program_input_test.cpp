// The readers of the input conventions that the programs share.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "program_input.h"
#include "testing.h"

using namespace program_input;
using testing_support::capture_stderr;
using testing_support::text_stream;

namespace {

TEST(ProgramInput, HeadersAreALetterThenAnInt) {
  struct Case {
    const char *line;
    char letter;
    bool parsed;
    int number;
  } cases[] = {
      {"D 2\n", 'D', true, 2},
      {"D2", 'D', true, 2},
      {"F\t7  # trailing text\n", 'F', true, 7},
      {"M  -3\n", 'M', true, -3},
      {"M +4\n", 'M', true, 4},
      {"M 99999999999\n", 'M', true, INT_MAX},
      {"M -99999999999\n", 'M', true, INT_MIN},
      {"D x\n", 'D', false, 0},
      {" D 2\n", 'D', false, 0},  // the letter must open the line
      {"D 2\n", 'M', false, 0},
      {"D -\n", 'D', false, 0},
  };
  for (const Case &c : cases) {
    int number = 0;
    EXPECT_EQ(parse_header(c.line, c.letter, &number), c.parsed) << c.line;
    if (c.parsed) {
      EXPECT_EQ(number, c.number) << c.line;
    }
  }
}

TEST(ProgramInput, HeaderSearchSkipsCommentsAndOtherLines) {
  FILE *in = text_stream("# D 9 is a comment\nnoise\nF 3\nM 1\nD 5\n");
  int n = 0;
  EXPECT_EQ(read_header(in, "DM", &n), 'M');
  EXPECT_EQ(n, 1);
  EXPECT_EQ(read_header(in, "DM", &n), 'D');
  EXPECT_EQ(n, 5);
  EXPECT_EQ(read_header(in, "DM", &n), 0);  // end of input
  fclose(in);
}

// Lines are read 127 characters at a time: the rest of a longer line is a line
// of its own, and is not a comment even when the line was.
TEST(ProgramInput, LongLinesComeInPieces) {
  const std::string comment = "#" + std::string(126, 'x');
  FILE *in = text_stream(comment + "D 4\n");
  int n = 0;
  EXPECT_EQ(read_header(in, "D", &n), 'D');
  EXPECT_EQ(n, 4);
  fclose(in);

  in = text_stream(comment + "x\nafter\n");
  char line[kLineBuffer];
  ASSERT_TRUE(read_content_line(in, line));
  EXPECT_STREQ(line, "x\n");
  ASSERT_TRUE(read_content_line(in, line));
  EXPECT_STREQ(line, "after\n");
  EXPECT_FALSE(read_content_line(in, line));
  fclose(in);
}

TEST(ProgramInput, MatricesAndWhyOneIsMissing) {
  FILE *in = text_stream("# a comment\n2 3\n1 2 3\n4 5 6\n");
  hedrona::MatrixOwner m = read_matrix(in);
  ASSERT_TRUE(m);
  EXPECT_EQ(testing_support::matrix_rows(m.get()), (testing_support::Rows{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_FALSE(read_matrix(in));
  EXPECT_STREQ(matrix_failure(in), "end of input");
  fclose(in);

  in = text_stream("-2 3\n1 2 3\n");
  std::string err = capture_stderr([&] { EXPECT_FALSE(read_matrix(in)); });
  EXPECT_EQ(err, "?Matrix_Read: negative row or column count\n");
  EXPECT_STREQ(matrix_failure(in), "unreadable matrix");
  fclose(in);
}

}  // namespace
