// The process-wide exception stack through which arithmetic errors travel.
#include "hedrona/arith.h"

#include <cstdlib>
#include <cstring>

// Keeps a fixed-capacity stack of catch sites through which arithmetic errors travel.
// push_exception_on_stack records a site and returns its context, and pop_exception_from_stack
// removes the top entry and aborts unless it matches. throw_exception searches down from the top
// for the first entry whose mask shares a bit with the code, cuts the stack to that depth and
// throws HedronaUnwind with the entry's index. Pushes and pops must nest strictly, with the same
// code, file and function. Overflow, underflow, a mismatch or a throw that nothing catches dumps
// the stack and aborts.
int exception_trace_mask = overflow_error | simplex_arithmetic_error | timeout_error;
int last_thrown_code = 0;
int Pol_status = 0;

namespace {

// Entries [0, stack_size) are live, and each entry's context.index equals its position, the index
// that HedronaUnwind carries.
ExceptionEntry stack[EXCEPTION_STACK_CAPACITY];
int stack_size = 0;
exception_callback push_callback = nullptr;
exception_callback pop_callback = nullptr;

// Writes one line of the form kind[file:line function (what)/count], where count is a capacity or
// a depth.
void site_line(const char *kind, const char *file, int line, const char *function, int what, int count) {
  fprintf(stderr, "%s[%s:%d %s (%d)/%d]\n", kind, file, line, function, what, count);
}

[[noreturn]] void fatal(void) {
  dump_exception_stack();
  abort();
}

}  // namespace

const char *get_exception_name(int code) {
  switch (code) {
    case overflow_error: return "overflow_error exception";
    case simplex_arithmetic_error: return "simplex_arithmetic_error exception";
    case user_exception_error: return "user_exception_error exception";
    case parser_exception_error: return "parser_exception_error exception";
    case timeout_error: return "timeout_error exception";
    case all_exceptions_mask: return "all exceptions mask";
    default: return "unknown or mixed exception";
  }
}

// Callbacks can be set only while both are null; a second installation aborts, so an observer
// cannot be replaced once it is set.
void set_exception_callbacks(exception_callback push, exception_callback pop) {
  if (push_callback || pop_callback) {
    fprintf(stderr, "exception callbacks already defined! (%p, %p)\n", (void *)push_callback, (void *)pop_callback);
    abort();
  }
  push_callback = push;
  pop_callback = pop;
}

// The mask is stored before the check, so a call that aborts has already replaced it.
void set_exception_callbacks_with_mask(int mask, exception_callback push, exception_callback pop) {
  exception_trace_mask = mask;
  set_exception_callbacks(push, pop);
}

void dump_exception_stack_to_file(FILE *out) {
  fprintf(out, "[dump_exception_stack_to_file] size=%d\n", stack_size);
  for (int i = 0; i < stack_size; i++)
    fprintf(out, "%d: [%s:%d in %s (%d)]\n", i, stack[i].file, stack[i].line, stack[i].function, stack[i].what);
  fprintf(out, "\n");
}

void dump_exception_stack(void) { dump_exception_stack_to_file(stderr); }

int exception_stack_depth(void) { return stack_size; }

// The push callback runs before the entry is written, so at that point the depth does not yet
// include the new site.
ExceptionContext *push_exception_on_stack(int what, const char *function, const char *file, int line) {
  if (stack_size == EXCEPTION_STACK_CAPACITY) {
    site_line("push", file, line, function, what, EXCEPTION_STACK_CAPACITY);
    fprintf(stderr, "exception stack overflow\n");
    fatal();
  }
  if (push_callback) push_callback(file, function, line);
  ExceptionEntry &e = stack[stack_size];
  e.what = what;
  e.function = function;
  e.file = file;
  e.line = line;
  e.context.index = stack_size;
  stack_size++;
  last_thrown_code = 0;
  return &e.context;
}

void pop_exception_from_stack(int what, const char *function, const char *file, int line) {
  if (stack_size == 0) {
    site_line("pop", file, line, function, what, 0);
    fprintf(stderr, "exception stack underflow\n");
    fatal();
  }
  if (pop_callback) pop_callback(file, function, line);
  stack_size--;
  last_thrown_code = 0;
  // The decrement has already happened, so e is the entry just removed.
  const ExceptionEntry &e = stack[stack_size];
  // A matching pair names its site with the same literals: equal pointers
  // settle the comparison without reading the texts.
  auto same = [](const char *a, const char *b) { return a == b || strcmp(a, b) == 0; };
  if (e.what == what && same(e.file, file) && same(e.function, function)) return;
  site_line("pop", file, line, function, what, stack_size);
  fprintf(stderr,
          "exception stack mismatch at depth=%d:\n   CATCH: %s:%d in %s (%d)\n UNCATCH: %s:%d in %s (%d)\n",
          stack_size, e.file, e.line, e.function, e.what, file, line, function, what);
  fatal();
}

// For example, with entries masked overflow_error at 0 and timeout_error at 1, throwing
// overflow_error first passes entry 1 and then matches entry 0. The pop callback fires for both,
// stack_size becomes 0, and HedronaUnwind{0} is thrown.
void throw_exception(int what, const char *function, const char *file, int line) {
  last_thrown_code = what;
  for (int i = stack_size - 1; i >= 0; i--) {
    const ExceptionEntry &e = stack[i];
    if (pop_callback) pop_callback(e.file, e.function, e.line);
    if (e.what & what) {
      // The catching entry is dropped as well, so its handler must not pop it again.
      stack_size = i;
      if (what & exception_trace_mask)
        fprintf(stderr, "exception %d/%d: %s(%s:%d) -> %s(%s:%d)\n", what, e.what, function, file, line, e.function,
                e.file, e.line);
      throw HedronaUnwind{i};
    }
  }
  site_line("throw", file, line, function, what, stack_size);
  fprintf(stderr, "exception not found in stack:\nan exception was THROWN without a proper matching CATCH\n");
  fatal();
}
