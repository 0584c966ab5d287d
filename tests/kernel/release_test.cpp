// Release functions accept null and do nothing, as free does, so that a
// caller's cleanup path needs no test of each pointer it holds.
#include <gtest/gtest.h>

#include "hedrona/polyhedron.h"
#include "testing.h"

using namespace testing_support;

namespace {

TEST(ReleaseFunctions, AcceptNullAndDoNothing) {
  const struct {
    const char *name;
    void (*release)();
  } cases[] = {
      {"Vector_Free", [] { Vector_Free(nullptr); }},
      {"Matrix_Free", [] { Matrix_Free(nullptr); }},
      {"Polyhedron_Free", [] { Polyhedron_Free(nullptr); }},
      {"Domain_Free", [] { Domain_Free(nullptr); }},
      {"SatMatrix_Free", [] { SatMatrix_Free(nullptr); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Pol_status = 0;
    const int cached = value_cache_count();
    EXPECT_EQ(capture_stderr(c.release), "");
    EXPECT_EQ(Pol_status, 0);
    EXPECT_EQ(value_cache_count(), cached);  // no block handed to the cache
  }
}

}  // namespace
