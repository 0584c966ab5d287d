// The verifier's reports through its function: a deliberately wrong
// enumeration must be caught at the first parameter vector where it is wrong,
// and the usage report names the program as invoked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing.h"
#include "verify_enumeration.h"

namespace {

using namespace testing_support;

// The correct enumeration with a first piece on p1 >= 2 that claims 0 points.
Enumeration *wrong_from_two(Polyhedron *P, Polyhedron *C, unsigned ws, const char **names) {
  Enumeration *correct = Polyhedron_Enumerate(P, C, ws, names);
  const unsigned m = C->Dimension;
  MatrixOwner rows(Matrix_Alloc(1, m + 2));
  rows->p[0][0] = 1;
  rows->p[0][1] = 1;
  rows->p[0][m + 1] = -2;
  Enumeration *wrong = (Enumeration *)malloc(sizeof(Enumeration));
  wrong->domain = Constraints2Polyhedron(rows.get(), ws);
  wrong->EP.d = 1;
  wrong->EP.num = 0;
  wrong->next = correct;
  return wrong;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run(const std::string &input, std::vector<const char *> args, EnumerateFunction enumerate) {
  args.insert(args.begin(), "verify_enumeration");
  FILE *in = text_stream(input);
  FILE *out = tmpfile();
  Outcome r;
  r.err = capture_stderr([&] { r.status = verify_enumeration_main(in, out, (int)args.size(), args.data(), enumerate); });
  fclose(in);
  fflush(out);
  rewind(out);
  for (int c; (c = fgetc(out)) != EOF;) r.out.push_back((char)c);
  fclose(out);
  return r;
}

const char kInterval[] = "2 4\n1 1 0 0\n1 -1 1 0\n1 3\n1 1 0\n";
const char kRectangle[] = "4 6\n1 1 0 0 0 0\n1 -1 0 1 0 0\n1 0 1 0 0 0\n1 0 -1 0 1 0\n2 4\n1 1 0 0\n1 0 1 0\n";

TEST(VerifyEnumeration, WrongEnumerationIsReportedAtTheFirstWrongValue) {
  struct Case {
    const char *input;
    std::vector<const char *> args;
    const char *out;
    const char *err;
  } cases[] = {
      {kInterval, {"-m0", "-M4"}, ".....\rooo\n", "Error !\nEP( 2 ) should be 3, while EP eval gives 0.\nCheck failed !\n"},
      {kRectangle, {"-m0", "-M3"}, "....\rooo\n",
       "Error !\nEP( 2, 0 ) should be 3, while EP eval gives 0.\nCheck failed !\n"},
  };
  for (const Case &c : cases) {
    const Outcome r = run(c.input, c.args, wrong_from_two);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // The same input passes with the library's enumeration.
    const Outcome ok = run(c.input, c.args, Polyhedron_Enumerate);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "");
  }
}

TEST(VerifyEnumeration, UnknownOptionPrintsUsageWithTheProgramName) {
  const Outcome r = run(kInterval, {"-r3", "-x5"}, Polyhedron_Enumerate);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Unknown option: -x5\nUsage: verify_enumeration [-m<>][-M<>][-r<>]\n");
}

}  // namespace
