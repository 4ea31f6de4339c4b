#include "engine/platform/child_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "support/process.h"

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
       "used more than the 64 MiB of memory allowed"},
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
  // The same work within its means delivers, and so does work that reserves far more address
  // space than its memory and uses little of it.
  ChildProcess child([](ChildWriter& out) { out.Put(int64_t{42}); }, 20, 1024, 64 << 20);
  EXPECT_EQ(child.Get<int64_t>(), 42);
  child.Finish();
  ChildProcess reserves(
      [](ChildWriter& out) {
        std::vector<char> room;
        room.reserve(size_t(1) << 30);
        room.resize(1 << 20, 'x');
        out.Put(int64_t(room.capacity() >> 20));
      },
      20, 1024, 64 << 20);
  EXPECT_EQ(reserves.Get<int64_t>(), 1024);
  reserves.Finish();
}

// A child still freeing its memory when its whole result has been read is not waited for, and is
// still reaped once it ends, not left a zombie until another child is made.
TEST(ChildProcess, AChildThatEndsAfterItsResultIsReaped) {
  pid_t pid = 0;
  {
    ChildProcess child(
        [](ChildWriter& out) {
          out.Put(int64_t(::getpid()));
          out.Close();
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        },
        20, 1024);
    pid = pid_t(child.Get<int64_t>());
    child.Finish();
  }
  EXPECT_EQ(::kill(pid, 0), 0) << "the child is still ending";
  EXPECT_TRUE(testing_support::NoChildrenLeft(10)) << "the child is left a zombie";
}

}  // namespace
}  // namespace engine
