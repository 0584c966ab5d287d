// Exception trace lines name the library's source files relative to the
// project, so that no path of the build machine reaches a user's terminal.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "hedrona/arith.h"
#include "testing.h"

using testing_support::capture_stderr;

namespace {

TEST(TraceLines, NameSourceFilesRelativeToTheProject) {
  const int saved_mask = exception_trace_mask;
  exception_trace_mask = overflow_error;
  bool caught = false;
  const std::string trace = capture_stderr([&] {
    CATCH(overflow_error) {
      Value r;
      Gcd(0, VALUE_MIN, &r);  // |-2^63| does not fit
      UNCATCH(overflow_error);
    }
    HANDLER { caught = true; }
    END_CATCH
  });
  exception_trace_mask = saved_mask;
  ASSERT_TRUE(caught);
  // The catching site is this test's lambda, whose __func__ is operator().
  const std::regex expected(
      "exception 1/1: Gcd\\(source/arith/integer\\.cpp:[0-9]+\\) -> "
      "operator\\(\\)\\(tests/arith/trace_path_test\\.cpp:[0-9]+\\)\n");
  EXPECT_TRUE(std::regex_match(trace, expected)) << trace;
}

}  // namespace
