// The documented assertions of the library. They are part of its behaviour,
// so they fire in every build type (NDEBUG included), and they stop the
// process with the platform's assertion report, quoting the documented
// expression and prototype text.
#ifndef HEDRONA_ARITH_ASSERTION_H
#define HEDRONA_ARITH_ASSERTION_H

extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((__noreturn__));

#define HEDRONA_ASSERT(condition, text, prototype) \
  ((condition) ? (void)0 : __assert_fail((text), __FILE__, __LINE__, (prototype)))

#endif
