// Reading names from text, their defaults, and the names left after
// elimination.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hedrona/params.h"
#include "testing.h"

namespace {

using testing_support::text_stream;

// Opens the text as a stream (null text gives a null stream), reads m names, copies them into
// strings and frees the array, so the result always holds exactly m entries.
std::vector<std::string> read_names(const char *text, int m) {
  FILE *in = text ? text_stream(text) : nullptr;
  char **names = Read_ParamNames(in, m);
  if (in) fclose(in);
  std::vector<std::string> out;
  for (int i = 0; i < m; i++) out.push_back(names[i]);
  Free_ParamNames(names, m);
  return out;
}

using Names = std::vector<std::string>;

// Unnamed positions take a default that depends on the position: index 0 is P, 1 is Q, 2 is R, as
// the cases show.
TEST(ReadParamNames, Table) {
  const std::string word40(40, 'w');
  // The 1023 blanks fill one whole piece, which is then taken as the names line, so "late" is
  // never read.
  const std::string long_line = std::string(1023, ' ') + "late\n";
  // The '#' plus 1022 characters fill one piece, so "  x y\n" is read as a separate line, and that
  // line holds the names.
  const std::string long_comment = "#" + std::string(1022, 'c') + "  x y\n";
  struct Case {
    const char *why;
    std::string text;
    bool null_stream;
    int m;
    Names expected;
  } cases[] = {
      {"comment, then the names line", "# names\nn m\n", false, 2, {"n", "m"}},
      {"defaults follow the position", "N\n", false, 3, {"N", "Q", "R"}},
      {"null stream", "", true, 2, {"P", "Q"}},
      {"empty lines skipped", "\n\n a  b\n", false, 2, {"a", "b"}},
      {"blanks before and between", "   a     b   \n", false, 3, {"a", "b", "R"}},
      {"a tab is part of a name", "a\tb c\n", false, 2, {"a\tb", "c"}},
      {"words beyond m and later lines ignored", "a b c\nd\n", false, 2, {"a", "b"}},
      {"a 40-character word is cut to 31", word40 + " z\n", false, 2, {std::string(31, 'w'), "z"}},
      {"no line end at the end of text", "k", false, 2, {"k", "Q"}},
      {"only comments", "#a b\n# c\n", false, 2, {"P", "Q"}},
      {"empty text", "", false, 1, {"P"}},
      {"a line of blanks is the names line", "   \nx y\n", false, 2, {"P", "Q"}},
      // The first 1023 characters are blanks: that piece is the names line.
      {"a long line is read in pieces", long_line, false, 1, {"P"}},
      // The rest of a long comment is a line of its own.
      {"the tail of a long comment", long_comment, false, 2, {"x", "y"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(read_names(c.null_stream ? nullptr : c.text.c_str(), c.m), c.expected);
  }
}

// Even with m = 0, a non-null array comes back. Free_ParamNames must also accept a null array with
// a nonzero count.
TEST(ReadParamNames, NoEntriesGivesAnArray) {
  FILE *in = text_stream("a b\n");
  char **names = Read_ParamNames(in, 0);
  fclose(in);
  EXPECT_NE(names, nullptr);
  Free_ParamNames(names, 0);
  Free_ParamNames(nullptr, 3);
}

TEST(ReadParamNames, ReadsOnlyTheNamesLine) {
  // The stream stays just after the line that held the names.
  FILE *in = text_stream("#c\nu v\nrest\n");
  char **names = Read_ParamNames(in, 1);
  char line[16];
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  EXPECT_STREQ(line, "rest\n");
  EXPECT_STREQ(names[0], "u");
  fclose(in);
  Free_ParamNames(names, 1);
}

// The first entry of each list is the count, and the entries after it are the indices removed, in
// any order. For example, {2, 1, 3} removes b and d, which leaves a, c, e. {0} removes nothing.
TEST(ParamNamesRemaining, Table) {
  const char *all[] = {"a", "b", "c", "d", "e"};
  struct Case {
    std::vector<unsigned> list;
    Names expected;
  } cases[] = {
      {{2, 1, 3}, {"a", "c", "e"}},
      {{0}, {"a", "b", "c", "d", "e"}},
      {{1, 0}, {"b", "c", "d", "e"}},
      {{1, 4}, {"a", "b", "c", "d"}},
      {{2, 3, 4}, {"a", "b", "c"}},
      {{5, 0, 1, 2, 3, 4}, {}},
  };
  for (const Case &c : cases) {
    // Only the array itself is freed, because its entries point into all.
    const char **names = ParamNames_Remaining(all, c.list.data(), 5);
    ASSERT_NE(names, nullptr);
    Names got;
    for (size_t i = 0; i < c.expected.size(); i++) {
      // Shared, not copied.
      const char *const *slot = std::find(std::begin(all), std::end(all), names[i]);
      EXPECT_NE(slot, std::end(all));
      got.push_back(names[i]);
    }
    EXPECT_EQ(got, c.expected);
    free(names);
  }
}

}  // namespace
