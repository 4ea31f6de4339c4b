#include "engine/platform/child_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace engine {
namespace {

// How a child that does not deliver is told apart; the model reader's own tests cover the
// crash, the hang and a child that lies about its sizes.
TEST(ChildProcess, AChildThatRunsOutOfMemoryOrStopsHalfwayIsAFailureHere) {
  struct Case {
    const char* what;
    std::function<void(ChildWriter&)> work;
    const char* says;
  } cases[] = {
      {"allocates past its memory",
       [](ChildWriter& out) {
         // Eight times what it may have, touched so that it is really taken.
         std::vector<std::vector<char>> blocks;
         for (int i = 0; i < 32; ++i) blocks.emplace_back(16 << 20, 'x');
         out.Put(int64_t{1});
       },
       "failed with exit status 1"},
      {"ends before its result is whole", [](ChildWriter& out) { out.Put(int32_t{1}); },
       "stopped before it was done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildProcess child(c.work, 20, 1024, 64 << 20);
    try {
      child.Get<int64_t>();
      child.Finish();
      ADD_FAILURE() << "a whole result";
    } catch (const ChildFailure& e) {
      EXPECT_NE(std::strstr(e.what(), c.says), nullptr) << e.what();
    }
  }
  // The same work within its means delivers.
  ChildProcess child([](ChildWriter& out) { out.Put(int64_t{42}); }, 20, 1024, 64 << 20);
  EXPECT_EQ(child.Get<int64_t>(), 42);
  child.Finish();
}

}  // namespace
}  // namespace engine
