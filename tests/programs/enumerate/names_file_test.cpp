// The names file of the enumerate command: its first names line names the
// parameters, the rest take their defaults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "enumerate.h"
#include "testing.h"

namespace {

using testing_support::capture_stdout;
using testing_support::text_stream;

// The rectangle 0 <= x <= a, 0 <= y <= b over the parameters (a, b).
const char kSquare[] =
    "4 6\n1 1 0 0 0 0\n1 -1 0 1 0 0\n1 0 1 0 0 0\n1 0 -1 0 1 0\n"
    "2 4\n1 1 0 0\n1 0 1 0\n";

int run_with_names(const char *names_text) {
  FILE *in = text_stream(kSquare);
  FILE *names = text_stream(names_text);
  const int status = enumerate_main(in, 0, nullptr, names);
  fclose(names);
  fclose(in);
  return status;
}

TEST(EnumerateNamesFile, NamesFromTheFirstNamesLine) {
  int status = -1;
  std::string out = capture_stdout([&] { status = run_with_names("# the sizes\n\n  width  height\n"); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("( ( 1 * height + 1 )\n * width + ( 1 * height + 1 )\n )"), std::string::npos) << out;
  // One name given: the second parameter keeps its default, Q.
  out = capture_stdout([&] { status = run_with_names("width\n"); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("( ( 1 * Q + 1 )\n * width + ( 1 * Q + 1 )\n )"), std::string::npos) << out;
  EXPECT_NE(out.find("[ width,  Q ]"), std::string::npos) << out;
}

}  // namespace
