// The exception stack: bookkeeping, trace lines, handlers, aborts.
#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "hedrona/arith.h"
#include "hedrona/matrix.h"
#include "testing.h"

using testing_support::capture_stderr;

namespace {

// Output longer than 1023 characters is cut short by vsnprintf.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// Values that are not a single code or the full mask, such as 0, 3 or 32, all get the mixed name.
TEST(ExceptionNames, EveryCodeAndMixtures) {
  struct Case {
    int code;
    const char *name;
  } cases[] = {
      {overflow_error, "overflow_error exception"},
      {simplex_arithmetic_error, "simplex_arithmetic_error exception"},
      {user_exception_error, "user_exception_error exception"},
      {parser_exception_error, "parser_exception_error exception"},
      {timeout_error, "timeout_error exception"},
      {all_exceptions_mask, "all exceptions mask"},
      {3, "unknown or mixed exception"},
      {0, "unknown or mixed exception"},
      {32, "unknown or mixed exception"},
  };
  for (const Case &c : cases) EXPECT_STREQ(get_exception_name(c.code), c.name) << c.code;
}

TEST(ExceptionState, InitialValues) {
  EXPECT_EQ(exception_trace_mask, 19);
  EXPECT_EQ(exception_stack_depth(), 0);
}

int throw_line = 0;
// This records the line of THROW, which the trace reports as the throw site.
void thrower(int code) {
  throw_line = __LINE__ + 1;
  THROW(code);
}

std::vector<std::string> handler_order;
int inner_catch_line = 0, inner_rethrow_line = 0, outer_catch_line = 0;

// Its catch line is recorded because the trace names it as the first catching region.
void inner_region(Matrix **leaked_if_not_released) {
  // Working storage owned by RAII: unwinding through this frame releases it.
  std::unique_ptr<Matrix, void (*)(Matrix *)> work(Matrix_Alloc(3, 3), Matrix_Free);
  inner_catch_line = __LINE__ + 1;
  CATCH(all_exceptions_mask) {
    *leaked_if_not_released = work.get();
    thrower(overflow_error);
    // This is never reached: thrower throws, and control goes straight to the handler.
    UNCATCH(all_exceptions_mask);
  } HANDLER {
    handler_order.push_back("inner");
    EXPECT_EQ(last_thrown_code, overflow_error);
    inner_rethrow_line = __LINE__ + 1;
    RETHROW();
  } END_CATCH
  handler_order.push_back("inner continued");
}

// Its handler does not rethrow, so the overflow stops here, and the outer user_exception_error
// region never sees it.
void outer_region() {
  Matrix *seen = nullptr;
  outer_catch_line = __LINE__ + 1;
  CATCH(all_exceptions_mask) {
    inner_region(&seen);
    UNCATCH(all_exceptions_mask);
  } HANDLER {
    handler_order.push_back("outer");
    EXPECT_EQ(last_thrown_code, overflow_error);
  } END_CATCH
}

// Each hop writes one trace line, first from the THROW site to the inner region and then from the
// RETHROW to the outer one.
TEST(ExceptionStack, OverflowThroughTwoNestedRegions) {
  handler_order.clear();
  std::string err = capture_stderr([] {
    CATCH(user_exception_error) {
      EXPECT_EQ(exception_stack_depth(), 1);
      outer_region();
      // Depth 1 here shows that both inner regions were popped by the unwinding.
      EXPECT_EQ(exception_stack_depth(), 1);
      UNCATCH(user_exception_error);
    } HANDLER {
      ADD_FAILURE() << "the overflow went past its handlers";
    } END_CATCH
  });
  EXPECT_EQ(handler_order, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_EQ(exception_stack_depth(), 0);
  std::string expected =
      fmt("exception 1/-1: thrower(%s:%d) -> inner_region(%s:%d)\n", __FILE__, throw_line, __FILE__,
          inner_catch_line) +
      fmt("exception 1/-1: inner_region(%s:%d) -> outer_region(%s:%d)\n", __FILE__, inner_rethrow_line, __FILE__,
          outer_catch_line);
  EXPECT_EQ(err, expected);
}

// The inner handler's mask lacks overflow_error, so it is passed over; the "1/1" in the trace,
// against "1/-1" for an all-exceptions region, shows the catching region's mask.
TEST(ExceptionStack, ThrowPassesOverHandlersWithoutItsBit) {
  std::vector<std::string> order;
  std::string err = capture_stderr([&] {
    CATCH(overflow_error) {
      CATCH(user_exception_error | parser_exception_error) {
        thrower(overflow_error);
        UNCATCH(user_exception_error | parser_exception_error);
      } HANDLER {
        order.push_back("user");
      } END_CATCH
      UNCATCH(overflow_error);
    } HANDLER {
      order.push_back("overflow");
    } END_CATCH
  });
  EXPECT_EQ(order, std::vector<std::string>{"overflow"});
  EXPECT_EQ(exception_stack_depth(), 0);
  EXPECT_NE(err.find("exception 1/1: thrower("), std::string::npos) << err;
}

// Only codes present in the trace mask produce a report when caught; here user and parser errors
// are silent.
TEST(ExceptionStack, TraceMaskDecidesWhichCatchesAreReported) {
  struct Case {
    int code;
    bool reported;
  } cases[] = {
      {overflow_error, true},         {simplex_arithmetic_error, true}, {user_exception_error, false},
      {parser_exception_error, false}, {timeout_error, true},
  };
  for (const Case &c : cases) {
    bool caught = false;
    std::string err = capture_stderr([&] {
      CATCH(all_exceptions_mask) {
        thrower(c.code);
        UNCATCH(all_exceptions_mask);
      } HANDLER {
        caught = true;
      } END_CATCH
    });
    EXPECT_TRUE(caught);
    EXPECT_EQ(!err.empty(), c.reported) << c.code << ": " << err;
    EXPECT_EQ(last_thrown_code, c.code);
  }
}

TEST(ExceptionStack, PushAndPopResetLastThrownCode) {
  CATCH(all_exceptions_mask) {
    int saved = exception_trace_mask;
    // With a zero mask the inner catch writes nothing to stderr.
    exception_trace_mask = 0;
    CATCH(all_exceptions_mask) {
      thrower(user_exception_error);
      UNCATCH(all_exceptions_mask);
    } HANDLER {
      EXPECT_EQ(last_thrown_code, user_exception_error);
    } END_CATCH
    exception_trace_mask = saved;
    EXPECT_EQ(last_thrown_code, user_exception_error);
    // Each push and each pop resets last_thrown_code to 0.
    push_exception_on_stack(1, "f", "file", 1);
    EXPECT_EQ(last_thrown_code, 0);
    last_thrown_code = 7;
    // Only the code, function and file are compared on a pop (see MismatchedWhatFunctionOrFile),
    // so a different line still matches.
    pop_exception_from_stack(1, "f", "file", 2);  // another line alone passes
    EXPECT_EQ(last_thrown_code, 0);
    UNCATCH(all_exceptions_mask);
  } HANDLER {
    ADD_FAILURE();
  } END_CATCH
}

// The dump gives the size, then one line per entry from the bottom up, showing each entry's code
// in parentheses.
TEST(ExceptionStack, DumpFormat) {
  push_exception_on_stack(-1, "alpha", "a.cpp", 10);
  push_exception_on_stack(1, "beta", "b.cpp", 20);
  std::string err = capture_stderr([] { dump_exception_stack(); });
  EXPECT_EQ(err,
            "[dump_exception_stack_to_file] size=2\n"
            "0: [a.cpp:10 in alpha (-1)]\n"
            "1: [b.cpp:20 in beta (1)]\n"
            "\n");
  std::string out = testing_support::print_to_string([](FILE *f) { dump_exception_stack_to_file(f); });
  EXPECT_EQ(out, err);
  // The pops run in reverse order so that the stack is left empty for later tests.
  pop_exception_from_stack(1, "beta", "b.cpp", 20);
  pop_exception_from_stack(-1, "alpha", "a.cpp", 10);
}

TEST(ErrorReport, WritesOneLineAndSetsStatus) {
  Pol_status = 0;
  // The middle argument does not appear in the output line.
  std::string err = capture_stderr([] { errormsg1("Matrix_Alloc", "outofmem", "out of memory space"); });
  EXPECT_EQ(err, "?Matrix_Alloc: out of memory space\n");
  EXPECT_EQ(Pol_status, 1);
}

// ---- paths that abort the process ----------------------------------------------

void open_nested(int depth) {
  // Each level opens one region and closes it after the nested call returns, so depth n holds n
  // regions at once.
  CATCH(all_exceptions_mask) {
    if (depth > 1) open_nested(depth - 1);
    UNCATCH(all_exceptions_mask);
  } HANDLER {
  } END_CATCH
}

using ExceptionStackDeathTest = ::testing::Test;

TEST_F(ExceptionStackDeathTest, SixtyFourRegionsOpenButNotSixtyFive) {
  open_nested(64);
  EXPECT_EQ(exception_stack_depth(), 0);
  // The 65th push aborts and dumps the 64 entries already on the stack.
  EXPECT_DEATH(open_nested(65),
               "push\\[.*exception_test.cpp:[0-9]+ open_nested \\(-1\\)/64\\]\n"
               "exception stack overflow\n\\[dump_exception_stack_to_file\\] size=64\n0: \\[");
}

TEST_F(ExceptionStackDeathTest, Underflow) {
  // A pop on an empty stack aborts, and the dump shows size 0.
  EXPECT_DEATH(pop_exception_from_stack(1, "f", "x.cpp", 3),
               "^pop\\[x.cpp:3 f \\(1\\)/0\\]\nexception stack underflow\n"
               "\\[dump_exception_stack_to_file\\] size=0\n\n$");
}

// A difference in any one of the code, function or file makes the pop abort.
TEST_F(ExceptionStackDeathTest, MismatchedWhatFunctionOrFile) {
  struct Case {
    int what;
    const char *function, *file;
  } cases[] = {{2, "f", "x.cpp"}, {1, "g", "x.cpp"}, {1, "f", "y.cpp"}};
  for (const Case &c : cases) {
    EXPECT_DEATH(
        {
          push_exception_on_stack(1, "f", "x.cpp", 5);
          pop_exception_from_stack(c.what, c.function, c.file, 9);
        },
        fmt("^pop\\[%s:9 %s \\(%d\\)/0\\]\nexception stack mismatch at depth=0:\n"
            "   CATCH: x.cpp:5 in f \\(1\\)\n UNCATCH: %s:9 in %s \\(%d\\)\n"
            "\\[dump_exception_stack_to_file\\] size=0\n\n$",
            c.file, c.function, c.what, c.file, c.function, c.what));
  }
}

TEST_F(ExceptionStackDeathTest, UncaughtThrow) {
  // With nothing on the stack, even code 0 has no matching handler; the pattern has no end anchor,
  // so whatever follows the message is not checked.
  EXPECT_DEATH(throw_exception(0, "f", "x.cpp", 4),
               "^throw\\[x.cpp:4 f \\(0\\)/0\\]\nexception not found in stack:\n"
               "an exception was THROWN without a proper matching CATCH\n");
  // A handler that does not take the code leaves the stack as it was.
  EXPECT_DEATH(
      {
        push_exception_on_stack(user_exception_error, "h", "y.cpp", 2);
        throw_exception(overflow_error, "f", "x.cpp", 4);
      },
      "^throw\\[x.cpp:4 f \\(1\\)/1\\]\nexception not found in stack:\n"
      "an exception was THROWN without a proper matching CATCH\n"
      "\\[dump_exception_stack_to_file\\] size=1\n0: \\[y.cpp:2 in h \\(4\\)\\]\n\n$");
}

std::string trace;
// Death tests run in a child process, so the trace is built there and printed to stderr to be
// matched.
void on_push(const char *file, const char *function, int line) { trace += fmt("push %s %s %d;", file, function, line); }
void on_pop(const char *file, const char *function, int line) { trace += fmt("pop %s %s %d;", file, function, line); }

// Mask 0 turns off the trace lines. The throw pops every entry it unwinds past, calling on_pop
// with each entry's push line. It then raises HedronaUnwind with the index of the catching entry:
// 0, the all-exceptions outer entry.
TEST_F(ExceptionStackDeathTest, CallbacksSeeEveryPushPopAndSearchedEntry) {
  EXPECT_EXIT(
      {
        set_exception_callbacks_with_mask(0, on_push, on_pop);
        push_exception_on_stack(-1, "outer", "o.cpp", 1);
        push_exception_on_stack(4, "inner", "i.cpp", 2);
        pop_exception_from_stack(4, "inner", "i.cpp", 3);
        push_exception_on_stack(4, "inner", "i.cpp", 4);
        try {
          throw_exception(1, "t", "t.cpp", 5);
        } catch (const HedronaUnwind &u) {
          trace += fmt("caught by %d;", u.index);
        }
        fprintf(stderr, "%s mask=%d depth=%d\n", trace.c_str(), exception_trace_mask, exception_stack_depth());
        exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^push o.cpp outer 1;push i.cpp inner 2;pop i.cpp inner 3;push i.cpp inner 4;"
      "pop i.cpp inner 4;pop o.cpp outer 1;caught by 0; mask=0 depth=0\n$");
}

// A second install aborts, and the message shows the callbacks already set: a push pointer and a
// null pop.
TEST_F(ExceptionStackDeathTest, CallbacksCannotBeInstalledTwice) {
  EXPECT_DEATH(
      {
        set_exception_callbacks(on_push, nullptr);
        set_exception_callbacks(nullptr, on_pop);
      },
      "^exception callbacks already defined! \\(0x[0-9a-f]+, \\(nil\\)\\)\n$");
}

}  // namespace
