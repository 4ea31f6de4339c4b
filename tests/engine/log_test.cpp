/*
 * Logs two lines while an engine exists, then checks that taking them returns both in order and
 * empties the list.
 */
#include "engine/core/log.h"

#include "engine/core/engine.h"

#include <gtest/gtest.h>

TEST(Log, FrameLinesAreTakenOnce) {
  engine::Engine eng;
  engine::Log::SetEcho(false);
  engine::Log::Info("one");
  engine::Log::Warning("two");
  auto lines = engine::Log::TakeFrameLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "warning: two");
  EXPECT_TRUE(engine::Log::TakeFrameLines().empty());
}
