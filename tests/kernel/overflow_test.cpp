// overflow_error raised inside the kernel reaches the caller's handler after
// every handler on the way has run; the sanitizer build checks that nothing
// leaks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hedrona/polyhedron.h"
#include "polyhedron_check.h"
#include "testing.h"

using namespace testing_support;

namespace {

// The handlers that a trace line names, in order: "exception 1/-1: F(..) ->
// H(..)" gives "F>H".
std::vector<std::string> trace_hops(const std::string &err) {
  std::vector<std::string> hops;
  size_t at = 0;
  while ((at = err.find("exception 1/", at)) != std::string::npos) {
    size_t from = err.find(": ", at) + 2;
    size_t from_end = err.find('(', from);
    size_t to = err.find("-> ", from_end) + 3;
    size_t to_end = err.find('(', to);
    hops.push_back(err.substr(from, from_end - from) + ">" + err.substr(to, to_end - to));
    at = to_end;
  }
  return hops;
}

// Runs fn under a handler for overflow_error; true when it was caught there.
bool caught_overflow(const std::function<void()> &fn) {
  bool caught = false;
  CATCH(overflow_error) {
    fn();
    UNCATCH(overflow_error);
  }
  HANDLER { caught = true; }
  END_CATCH
  return caught;
}

struct Case {
  const char *name;
  std::function<Polyhedron *()> build;
  std::vector<std::string> hops;
};

const Value kBig = Value(1) << 40;
const Value kOdd = (Value(1) << 30) + 1;

TEST(Overflow, ReachesTheCallersHandlerThroughEveryHandler) {
  MatrixOwner status = make_matrix({{1, VALUE_MAX, 0}}, 3);
  // x >= 0, x <= 2^40, then x <= 2^30 + 1: the new vertex would take the
  // product (2^30 + 1) . 2^40.
  MatrixOwner combine = make_matrix({{1, 1, 0}, {1, -1, kBig}, {1, -1, kOdd}}, 3);
  MatrixOwner vertex = make_matrix({{1, VALUE_MAX, 1}}, 3);
  MatrixOwner sorted = make_matrix({{1, 1, 0}, {1, VALUE_MIN, 0}}, 3);
  Case cases[] = {
      {"status", [&] { return Constraints2Polyhedron(status.get(), 0); },
       {"Chernikova>Chernikova", "Chernikova>Constraints2Polyhedron", "Constraints2Polyhedron>caught_overflow"}},
      {"combine", [&] { return Constraints2Polyhedron(combine.get(), 0); },
       {"Vector_Combine>Chernikova", "Chernikova>Constraints2Polyhedron", "Constraints2Polyhedron>caught_overflow"}},
      {"dual", [&] { return Rays2Polyhedron(vertex.get(), 0); },
       {"Chernikova>Chernikova", "Chernikova>Rays2Polyhedron", "Rays2Polyhedron>caught_overflow"}},
      {"constraints_only", [&] { return Constraints2Polyhedron(sorted.get(), OPT_CONSTRAINTS_ONLY); },
       {"SortConstraints>caught_overflow"}},
  };
  for (const Case &c : cases) {
    bool caught = false;
    int depth = exception_stack_depth();
    std::string err = capture_stderr([&] { caught = caught_overflow([&] { DomainOwner P(c.build()); }); });
    EXPECT_TRUE(caught) << c.name;
    EXPECT_EQ(exception_stack_depth(), depth) << c.name;
    EXPECT_EQ(trace_hops(err), c.hops) << c.name << "\n" << err;
  }
}

TEST(Overflow, GaussPassesItOnAfterItsHandler) {
  MatrixOwner m = make_matrix({{0, 1, VALUE_MIN, 0}, {0, 1, 1, 1}}, 4);
  bool caught = false;
  std::string err = capture_stderr([&] { caught = caught_overflow([&] { Gauss(m.get(), 2, 3); }); });
  EXPECT_TRUE(caught);
  EXPECT_EQ(trace_hops(err), (std::vector<std::string>{"Vector_Gcd>Gauss4", "Gauss4>caught_overflow"}));
}

// The same operations with smaller numbers succeed: the limit is the 64-bit
// range, not the shape of the input.
TEST(Overflow, SmallerNumbersFit) {
  DomainOwner P = from_constraints({{1, 1, 0}, {1, -1, Value(1) << 20}, {1, -1, (Value(1) << 10) + 1}}, 3);
  EXPECT_EQ(generator_rows(P.get()), (Rows{{1, 0, 1}, {1, 1025, 1}}));
  EXPECT_TRUE(PolyhedronOK(P.get()));
}

}  // namespace
