#include "editor/line_editor.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEditor, StartsWithTheInitialText) {
  const LineEditor editor({}, "abc");
  EXPECT_EQ(editor.line(), "abc");
  EXPECT_EQ(editor.cursor(), 3u);
}

}  // namespace
