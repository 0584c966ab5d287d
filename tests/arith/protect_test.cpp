// The library's self-closing protected region: its entry leaves the stack on
// every way out, and it traces and handles exactly as CATCH / HANDLER do.
#include <gtest/gtest.h>

#include <string>

#include "arith/protect.h"
#include "testing.h"

using testing_support::capture_stderr;

namespace {

int handled = 0;

// Returns from inside the region on the path chosen by how.
int region_with_exits(int how) {
  PROTECT(all_exceptions_mask) {
    if (how == 0) return 10;
    if (how == 1) {
      Value r;
      value_mul_checked(r, VALUE_MAX, 2);
      return (int)r;
    }
  } ON_UNWIND {
    handled++;
    return -1;
  } END_PROTECT
  return 20;
}

TEST(ProtectedRegion, EveryWayOutLeavesTheStackAsItWas) {
  const int depth = exception_stack_depth();
  handled = 0;
  EXPECT_EQ(region_with_exits(0), 10);  // early return
  EXPECT_EQ(exception_stack_depth(), depth);
  EXPECT_EQ(region_with_exits(2), 20);  // normal end
  EXPECT_EQ(exception_stack_depth(), depth);
  std::string trace = capture_stderr([] { EXPECT_EQ(region_with_exits(1), -1); });  // handled
  EXPECT_EQ(exception_stack_depth(), depth);
  EXPECT_EQ(handled, 1);
  EXPECT_NE(trace.find("exception 1/-1: region_with_exits("), std::string::npos) << trace;
  EXPECT_NE(trace.find("-> region_with_exits("), std::string::npos) << trace;
}

int inner_ran = 0;

void inner_passes_on() {
  PROTECT(all_exceptions_mask) {
    THROW(overflow_error);
  } ON_UNWIND {
    inner_ran++;
    RETHROW();
  } END_PROTECT
}

// A region whose mask does not hold the code is passed over: its handler
// does not run and its entry is gone when the outer handler runs.
void passed_over() {
  PROTECT(user_exception_error) {
    inner_passes_on();
  } ON_UNWIND {
    ADD_FAILURE() << "a region that does not catch overflow_error handled it";
  } END_PROTECT
}

TEST(ProtectedRegion, NestedRegionsRethrowToTheCallersCatch) {
  const int depth = exception_stack_depth();
  inner_ran = 0;
  bool outer = false;
  std::string trace = capture_stderr([&] {
    CATCH(overflow_error) {
      passed_over();
      UNCATCH(overflow_error);
    } HANDLER {
      outer = true;
      EXPECT_EQ(exception_stack_depth(), depth);
    } END_CATCH
  });
  EXPECT_TRUE(outer);
  EXPECT_EQ(inner_ran, 1);
  EXPECT_EQ(exception_stack_depth(), depth);
  // One trace line for the inner catch, one for the rethrow to the caller.
  size_t first = trace.find("exception 1/-1: inner_passes_on(");
  ASSERT_NE(first, std::string::npos) << trace;
  EXPECT_NE(trace.find("exception 1/1: inner_passes_on(", first), std::string::npos) << trace;
}

}  // namespace
