/*
 * Checks only that the test program builds, links and adds one and two.
 */
#include <gtest/gtest.h>
#include "testing.h"
TEST(Smoke, Builds) { EXPECT_EQ(value_add(1, 2), 3); }
