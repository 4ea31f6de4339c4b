// What a save asks of the kernel, seen from below the store: this program's own fsync, fdatasync
// and rename stand in front of the C library's, note each call while a test listens, and pass it
// on. The fault hook's stages cannot show this: they are named whether or not the call is made.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "support/process.h"

namespace {

std::mutex callsLock;
bool listening = false;
std::vector<std::string> calls;

std::string PathOf(int fd) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
  return n < 0 ? "fd " + std::to_string(fd) : std::string(buf, static_cast<size_t>(n));
}

void Note(const std::string& call) {
  std::lock_guard<std::mutex> hold(callsLock);
  if (listening) calls.push_back(call);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  Note("fsync " + PathOf(fd));
  return next(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  Note("fsync " + PathOf(fd));  // as good as fsync for a save
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  Note(std::string("rename ") + from + " -> " + to);
  return next(from, to);
}

TEST(PrefsDurability, TheTemporaryFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  namespace fs = std::filesystem;
  engine::Log::SetEcho(false);
  const std::string dir = fs::canonical(testing_support::MakeTempDir("prefs-sync")).string();
  const std::string file = dir + "/prefs.json";
  engine::Prefs::Open(file);
  engine::Prefs::SetInt("coins", 1);  // the first save also makes the file
  {
    std::lock_guard<std::mutex> hold(callsLock);
    calls.clear();
    listening = true;
  }
  engine::Prefs::SetInt("coins", 2);
  {
    std::lock_guard<std::mutex> hold(callsLock);
    listening = false;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + file + ".tmp", "rename " + file + ".tmp -> " + file, "fsync " + dir}));
  engine::Prefs::Close();
  fs::remove_all(dir);
  engine::Log::SetEcho(true);
}
