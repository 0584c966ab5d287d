// Values, their arithmetic, the exception stack and the error report.
//
// Every number of the library is a Value. Only the checked product and the
// checked magnitude detect leaving the 64-bit range (they raise
// overflow_error); every other operation wraps modulo 2^64 and never traps.
// Algorithm code goes through the helpers below rather than raw operators, so
// that a wider integer type is a change to this header only.
//
// Ownership: nothing here allocates for the caller. Every pointer argument is
// borrowed (HD_KEEP): the Value pointers of the integer helpers receive their
// result, and the function and file texts pushed on the exception stack are
// stored, not copied, so they must outlive their entry (string literals, as
// __func__ and __FILE__ are). What is returned (names of codes, the context
// slot of a new entry) belongs to the library and is never released.
#ifndef HEDRONA_ARITH_H
#define HEDRONA_ARITH_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hedrona/api.h"

typedef long Value;
static_assert(sizeof(Value) == 8 && sizeof(long) == 8, "Value must be the 64-bit type printed by %ld");

HEDRONA_API_BEGIN

#define VALUE_MIN ((Value)INT64_MIN)
#define VALUE_MAX ((Value)INT64_MAX)

// ---- plain (wrapping, never trapping) arithmetic --------------------------

inline Value value_add(Value a, Value b) { return (Value)((uint64_t)a + (uint64_t)b); }
inline Value value_sub(Value a, Value b) { return (Value)((uint64_t)a - (uint64_t)b); }
inline Value value_neg(Value a) { return (Value)(0 - (uint64_t)a); }
inline Value value_mul(Value a, Value b) { return (Value)((uint64_t)a * (uint64_t)b); }
// r + a*b and r - a*b, wrapping.
inline Value value_addmul(Value r, Value a, Value b) { return value_add(r, value_mul(a, b)); }
inline Value value_submul(Value r, Value a, Value b) { return value_sub(r, value_mul(a, b)); }
// Truncating division: by 0 gives 0, VALUE_MIN / -1 gives VALUE_MIN.
inline Value value_div(Value a, Value b) {
  if (b == 0) return 0;
  if (b == -1) return value_neg(a);
  return a / b;
}
// Remainder with the sign of the dividend: by 0 gives a, by -1 gives 0.
inline Value value_mod(Value a, Value b) {
  if (b == 0) return a;
  if (b == -1) return 0;
  return a % b;
}
// Magnitude, wrapping (|VALUE_MIN| stays VALUE_MIN).
inline Value value_abs(Value a) { return a < 0 ? value_neg(a) : a; }
inline int value_sign(Value a) { return (a > 0) - (a < 0); }

// ---- exception codes and stack --------------------------------------------

enum {
  overflow_error = 1,
  simplex_arithmetic_error = 2,
  user_exception_error = 4,
  parser_exception_error = 8,
  timeout_error = 16,
  all_exceptions_mask = -1
};

#define EXCEPTION_STACK_CAPACITY 64

// The saved "execution context" of a protected region. Resuming it means
// unwinding (with a C++ exception) to the frame that holds the entry of this
// index, which then runs its handler.
struct ExceptionContext {
  int index;
};

struct ExceptionEntry {
  int what;
  ExceptionContext context;
  const char *function;
  const char *file;
  int line;
};

typedef void (*exception_callback)(const char *file, const char *function, int line);

extern int exception_trace_mask;
extern int last_thrown_code;
extern int Pol_status;

HD_KEEP const char *get_exception_name(int code);
void set_exception_callbacks(exception_callback push, exception_callback pop);
void set_exception_callbacks_with_mask(int mask, exception_callback push, exception_callback pop);
void dump_exception_stack_to_file(HD_KEEP FILE *out);
void dump_exception_stack(void);
HD_KEEP ExceptionContext *push_exception_on_stack(int what, HD_KEEP const char *function, HD_KEEP const char *file,
                                                 int line);
void pop_exception_from_stack(int what, HD_KEEP const char *function, HD_KEEP const char *file, int line);
[[noreturn]] void throw_exception(int what, HD_KEEP const char *function, HD_KEEP const char *file, int line);

// Number of open protected regions (depth of the exception stack).
int exception_stack_depth(void);

// The unwinding object thrown by throw_exception. It is deliberately not a
// std::exception: only the protected regions below catch it.
struct HedronaUnwind {
  int index;
};

// A protected region:
//
//   CATCH(all_exceptions_mask) {
//     ...work...
//     UNCATCH(all_exceptions_mask);    // on every normal way out
//   } HANDLER {
//     ...release what RAII does not...
//     RETHROW();
//   } END_CATCH
//
// The handler runs in the frame of the function that opened the region, after
// the entry has left the stack; unwinding runs the destructors of everything
// in between, so working storage held by RAII owners cannot leak.
#define CATCH(what)                                                                               \
  {                                                                                               \
    const int hedrona_catch_index_ = push_exception_on_stack((what), __func__, __FILE__, __LINE__)->index; \
    bool hedrona_caught_ = false;                                                                 \
    try
#define HANDLER                                                 \
  catch (const HedronaUnwind &hedrona_unwind_) {                \
    if (hedrona_unwind_.index != hedrona_catch_index_) throw;  \
    hedrona_caught_ = true;                                     \
  }                                                             \
  if (hedrona_caught_)
#define END_CATCH }
#define UNCATCH(what) pop_exception_from_stack((what), __func__, __FILE__, __LINE__)
#define THROW(what) throw_exception((what), __func__, __FILE__, __LINE__)
#define RETHROW() throw_exception(last_thrown_code, __func__, __FILE__, __LINE__)

// ---- checked operations ---------------------------------------------------

// result = a * b, or overflow_error raised from (function, file, line). The
// test |a| >= floor((2^63-1)/|b|) is conservative on purpose and the operand
// order matters.
inline Value value_mul_checked_at(Value a, Value b, HD_KEEP const char *function, HD_KEEP const char *file,
                                  int line) {
  if (a == 0 || b == 0) return 0;
  // Both operands within 32 bits: the conservative test cannot fire.
  if ((uint64_t)a + 0x80000000u < 0x100000000u && (uint64_t)b + 0x80000000u < 0x100000000u)
    return a * b;
  if (a == VALUE_MIN || b == VALUE_MIN) throw_exception(overflow_error, function, file, line);
  Value A = a < 0 ? -a : a;
  Value B = b < 0 ? -b : b;
  if (A >= VALUE_MAX / B) throw_exception(overflow_error, function, file, line);
  return a * b;
}

inline Value value_abs_checked_at(Value a, HD_KEEP const char *function, HD_KEEP const char *file, int line) {
  if (a < 0) {
    if (a == VALUE_MIN) throw_exception(overflow_error, function, file, line);
    return -a;
  }
  return a;
}

#define value_mul_checked(result, a, b) ((result) = value_mul_checked_at((a), (b), __func__, __FILE__, __LINE__))
#define value_abs_checked(result, a) ((result) = value_abs_checked_at((a), __func__, __FILE__, __LINE__))

// ---- error report ---------------------------------------------------------

// Sets Pol_status to 1 and writes "?function: message" on standard error.
void errormsg1(HD_KEEP const char *function, HD_KEEP const char *code, HD_KEEP const char *message);

// ---- integer helpers ------------------------------------------------------
//
// Each writes its result through the last argument and raises overflow_error
// from its own name when a checked product or magnitude leaves the range.

// Greatest common divisor by Euclid on the signed values; never negative,
// Gcd(0, 0) = 0. Raises only for a magnitude of -2^63 (Gcd(0, -2^63)).
void Gcd(Value a, Value b, HD_KEEP Value *result);
// n! (1 for n <= 0); 21! raises.
void Factorial(int n, HD_KEEP Value *result);
// n over p for p in 0..n, as (n-m+1)...n / m! with m = min(p, n-p).
void Binomial(int n, int p, HD_KEEP Value *result);
// n over p as n(n-1)...(p+1) / (n-p)!; 1 when n <= p. The descending product
// is formed before any division, so it raises long before the coefficient
// itself stops fitting (CNP(62, 31) raises).
void CNP(int n, int p, HD_KEEP Value *result);

HEDRONA_API_END

// ---- owners (C++) -----------------------------------------------------------
//
// One owner type per record: a std::unique_ptr whose deleter is the record's
// own release function. Each header declares the owner of its records next to
// them (MatrixOwner, PolyhedronOwner, DomainOwner, ...). An owner may hold
// null; releasing it then does nothing.
namespace hedrona {

template <class T, void (*Release)(T *)>
struct Releaser {
  void operator()(T *p) const {
    if (p) Release(p);
  }
};
template <class T, void (*Release)(T *)>
using Owner = std::unique_ptr<T, Releaser<T, Release>>;

// Storage from malloc, released with free: MallocOwner<CostRange> for one
// record, MallocOwner<unsigned[]> for an array.
struct FreeReleaser {
  void operator()(void *p) const { std::free(p); }
};
template <class T>
using MallocOwner = std::unique_ptr<T, FreeReleaser>;

}  // namespace hedrona

#endif
