// The protected region of the library's own code. It is the documented
// CATCH / HANDLER construct with one difference: its entry leaves the
// exception stack on every way out of the region (normal end, early return,
// unwinding), so no exit path needs an UNCATCH.
//
//   PROTECT(all_exceptions_mask) {
//     ...work, may return...
//   } ON_UNWIND {
//     ...runs when an exception this region catches was thrown...
//     RETHROW();
//   } END_PROTECT
//
// Entry, trace lines, masks and callbacks are those of CATCH: the region
// pushes with its opening site, and pops with the same site.
#ifndef HEDRONA_ARITH_PROTECT_H
#define HEDRONA_ARITH_PROTECT_H

#include "hedrona/arith.h"

namespace hedrona_internal {

class ProtectedRegion {
 public:
  ProtectedRegion(int what, const char *function, const char *file, int line)
      : what_(what), function_(function), file_(file), line_(line),
        index_(push_exception_on_stack(what, function, file, line)->index) {}
  // A throw towards this entry or an outer one has already taken it off the
  // stack; only a normal way out finds it still there.
  ~ProtectedRegion() {
    if (exception_stack_depth() > index_) pop_exception_from_stack(what_, function_, file_, line_);
  }
  ProtectedRegion(const ProtectedRegion &) = delete;
  ProtectedRegion &operator=(const ProtectedRegion &) = delete;

  bool owns(const HedronaUnwind &unwind) const { return unwind.index == index_; }

 private:
  int what_;
  const char *function_;
  const char *file_;
  int line_;
  int index_;
};

}  // namespace hedrona_internal

#define PROTECT(what) PROTECT_AS(what, __func__)
// A region opened in a helper on behalf of a public operation, whose entry
// (and so every trace line and stack dump) names that operation.
#define PROTECT_AS(what, function)                                                               \
  {                                                                                               \
    hedrona_internal::ProtectedRegion hedrona_region_((what), (function), __FILE__, __LINE__);   \
    bool hedrona_unwound_ = false;                                                                \
    try
// RETHROW from such a region's handler, under the same name.
#define RETHROW_AS(function) throw_exception(last_thrown_code, (function), __FILE__, __LINE__)
#define ON_UNWIND                                               \
  catch (const HedronaUnwind &hedrona_unwind_) {                \
    if (!hedrona_region_.owns(hedrona_unwind_)) throw;          \
    hedrona_unwound_ = true;                                    \
  }                                                             \
  if (hedrona_unwound_)
#define END_PROTECT }

#endif
