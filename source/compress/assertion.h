// Size and contract checks of the compression code. They stop the process
// through the platform's assertion report in every build (NDEBUG included),
// quoting the documented expression and prototype, because carrying on would
// read or write outside a matrix.
#ifndef HEDRONA_COMPRESS_ASSERTION_H
#define HEDRONA_COMPRESS_ASSERTION_H

extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((__noreturn__));

#define COMPRESS_ASSERT(condition, text, prototype) \
  ((condition) ? (void)0 : __assert_fail((text), __FILE__, __LINE__, (prototype)))

#endif
