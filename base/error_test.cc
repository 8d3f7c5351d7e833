/*
 * Checks both sides of Expected, the assertions that guard them, and how UnlessOutOfMemory turns
 * an exception into a failure.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

TEST(Expected, HoldsAValueOrAFailure) {
  const Expected<int> value = 7;
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), 7);
  const Expected<int> failure = Error::Failure("open /tmp/x: permission denied");
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(failure.error().text(), "open /tmp/x: permission denied");
  // A default Error means success, which is what functions returning a plain Error rely on.
  EXPECT_FALSE(Error().failed());
}

TEST(Expected, ReadingTheValueOfAFailureIsCaughtInCheckedBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out of this build (NDEBUG); the debug and sanitizer "
                  "builds run this case";
#else
  // This style runs the test binary afresh for each death test instead of continuing in a forked
  // copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Expected<int> failure = Error::Failure("wait: no child processes");
  // The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH((void)failure.value(), "value\\(\\) of a failure");
  const Expected<int> value = 1;
  EXPECT_DEATH((void)value.error(), "error\\(\\) of a success");
#endif
}

TEST(UnlessOutOfMemory, TurnsMemoryExhaustionIntoAFailureLine) {
  const Expected<std::string> fine = UnlessOutOfMemory("compose", [] { return std::string("x"); });
  ASSERT_TRUE(fine.ok());
  EXPECT_EQ(fine.value(), "x");
  // The return type is spelled out because a body that only throws would be deduced as void.
  const Expected<std::string> exhausted = UnlessOutOfMemory("compose", []() -> std::string {
    throw std::bad_alloc();
  });
  ASSERT_FALSE(exhausted.ok());
  EXPECT_EQ(exhausted.error().text(), "compose: cannot allocate memory");
}

}  // namespace
