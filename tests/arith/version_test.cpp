// The version the headers announce is the version of the library linked.
#include <gtest/gtest.h>

#include <string>

#include "hedrona/version.h"

namespace {

TEST(Version, LibraryMatchesHeaders) {
  const std::string expected = std::to_string(HEDRONA_VERSION_MAJOR) + "." + std::to_string(HEDRONA_VERSION_MINOR) +
                               "." + std::to_string(HEDRONA_VERSION_PATCH);
  EXPECT_EQ(expected, HEDRONA_VERSION_STRING);
  EXPECT_EQ(hedrona_version(), expected);
}

}  // namespace
