#include "engine/storage/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/storage/prefs_format.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Entries = PrefsEntries;

struct State {
  std::mutex mutex;
  Entries entries;
  std::string path;    // as given
  std::string target;  // where it is written: the file a symlinked path ends at
  std::function<bool(std::string_view)> faultHook;
};

State& state() {
  static State s;
  return s;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void RequireUtf8(std::string_view key) {
  if (!IsValidUtf8(key)) throw std::invalid_argument("Prefs key is not valid UTF-8");
}

[[noreturn]] void Fail(const std::string& path, std::string_view stage, int err) {
  std::string message =
      "cannot save prefs to '" + path + "' (" + std::string(stage) + "): " + std::strerror(err);
  throw PrefsError(std::move(message), path, err);
}

std::string DirOf(const std::string& path) {
  const auto dir = fs::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

int SyncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  return err;
}

// Creates the missing folders above the file, each made durable in its parent.
int MakeDirs(const fs::path& dir) {
  if (dir.empty()) return 0;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (const int err = MakeDirs(dir.parent_path())) return err;
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  const auto parent = dir.parent_path();
  return SyncDir(parent.empty() ? "." : parent.string());
}

std::string TempPath(const std::string& path) { return path + ".tmp"; }

// Replaces the file with `text` so that a crash at any point leaves the old or the new contents.
void WriteDurably(const std::string& path, const std::string& text,
                  const std::function<bool(std::string_view)>& hook) {
  const auto stage = [&](std::string_view name) {
    if (hook && hook(name)) Fail(path, name, ENOSPC);
  };
  const std::string tmp = TempPath(path);

  stage("open");
  if (const int err = MakeDirs(fs::path(path).parent_path())) Fail(path, "open", err);
  int fd;
  do {
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(path, "open", errno);

  // On any failure below the descriptor is closed and the temporary file removed.
  struct Cleanup {
    const std::string& tmp;
    int fd;
    bool renamed = false;
    ~Cleanup() {
      if (fd >= 0) ::close(fd);
      if (!renamed) ::unlink(tmp.c_str());
    }
  } cleanup{tmp, fd};

  stage("write");
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(path, "write", errno);
    }
    done += static_cast<size_t>(n);
  }

  stage("sync");
  while (::fsync(fd) != 0) {
    if (errno != EINTR) Fail(path, "sync", errno);
  }
  cleanup.fd = -1;
  // Linux releases the descriptor even when close fails, so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) Fail(path, "sync", errno);

  stage("rename");
  if (::rename(tmp.c_str(), path.c_str()) != 0) Fail(path, "rename", errno);
  cleanup.renamed = true;

  // The new contents are in place and readable; only their survival of a power cut is in doubt,
  // and memory must follow the file, so this is reported rather than thrown.
  if (const int err = SyncDir(DirOf(path))) {
    Log::Warning("prefs: could not sync the folder of '" + path + "': " + std::strerror(err));
  }
}

void Persist(State& s, const Entries& next) {
  if (!s.target.empty()) WriteDurably(s.target, SerializePrefs(next), s.faultHook);
}

// A saved file is a few hundred bytes; anything this large is not one, and is not read whole.
constexpr size_t kMaxFileBytes = 4u << 20;

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// The file a path names once its symlinks are followed, so that saving replaces the target and
// keeps the link. A link that dangles names the file to create.
std::string FollowLinks(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return p.string();
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p.string();
}

// Empty on success (or when the file does not exist), else why it could not be read. Only a
// regular file is opened; anything else is `refused` and left alone.
std::string ReadFile(const std::string& path, std::string& text, bool& missing, std::string& refused) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    refused = KindOf(st.st_mode);
    return refused;
  }
  int fd;
  // Non-blocking, so that a pipe swapped in after the check cannot stall the start.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    missing = errno == ENOENT;
    return std::strerror(errno);
  }
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    refused = KindOf(st.st_mode);
    return refused;
  }
  char buffer[16384];
  std::string error;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxFileBytes) {
      error = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
      break;
    }
  }
  ::close(fd);
  return error;
}

// Renames the file to the first free "<path>.broken-<N>"; returns that name, or empty and `err`.
std::string MoveAside(const std::string& path, int& err) {
  for (int n = 1; n < 100000; ++n) {
    const std::string target = path + ".broken-" + std::to_string(n);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      SyncDir(DirOf(path));
      return target;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
#endif
    // The file system cannot refuse to replace; check by hand instead.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) {
      SyncDir(DirOf(path));
      return target;
    }
    break;
  }
  err = errno;
  return {};
}

}  // namespace

bool Prefs::HasKey(std::string_view key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.entries.find(key) != s.entries.end();
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const auto it = s.entries.find(key);
  return it == s.entries.end() ? defaultValue : it->second;
}

void Prefs::SetInt(std::string_view key, int value) {
  RequireUtf8(key);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const auto it = s.entries.find(key);
  if (it != s.entries.end() && it->second == value) return;
  Entries next = s.entries;
  next.insert_or_assign(std::string(key), value);
  Persist(s, next);
  s.entries = std::move(next);
}

void Prefs::DeleteKey(std::string_view key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const auto it = s.entries.find(key);
  if (it == s.entries.end()) return;
  Entries next = s.entries;
  next.erase(it->first);
  Persist(s, next);
  s.entries = std::move(next);
}

void Prefs::DeleteAll() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.entries.empty()) return;
  Persist(s, {});
  s.entries.clear();
}

std::vector<std::string> Prefs::Keys() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> keys;
  keys.reserve(s.entries.size());
  for (const auto& entry : s.entries) keys.push_back(entry.first);
  return keys;
}

void Prefs::Open(const std::string& path) {
  if (path.empty()) throw std::invalid_argument("Prefs::Open needs a file path");
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const std::string target = FollowLinks(path);
  std::string text, refused;
  bool missing = false;
  std::string problem = ReadFile(target, text, missing, refused);
  if (!refused.empty())
    throw PrefsError("'" + path + "' is " + refused + ", not a regular file; it is left as it is", path, EINVAL);
  s.path = path;
  s.target = target;
  s.entries.clear();
  // Left behind by a crash before the rename: never part of the saved state.
  ::unlink(TempPath(target).c_str());
  if (missing) return;
  Entries loaded;
  if (problem.empty()) problem = ParsePrefs(text, loaded);
  if (problem.empty()) {
    s.entries = std::move(loaded);
    return;
  }

  int err = 0;
  const std::string aside = MoveAside(target, err);
  std::string line = "prefs: '" + path + "' could not be loaded (" + problem + "); ";
  if (aside.empty()) {
    line += "it could not be moved aside (" + std::string(std::strerror(err)) +
            ") and will be replaced by the next save";
  } else {
    line += "moved it to '" + aside + "'";
  }
  Log::Warning(line + "; starting with no saved data");
}

std::string Prefs::path() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.path;
}

std::string Prefs::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored, so a stray setting cannot scatter saves around.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tiltway/prefs.json";
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0]) {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home + "/.local/share/tiltway/prefs.json";
}

void Prefs::Close() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.path.clear();
  s.target.clear();
  s.entries.clear();
}

void Prefs::SetFaultHook(std::function<bool(std::string_view)> hook) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.faultHook = std::move(hook);
}

void Prefs::Apply(const std::vector<Transaction::Write>& writes) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  Entries next = s.entries;
  for (const auto& write : writes) {
    if (write.value) {
      next.insert_or_assign(write.key, *write.value);
    } else {
      next.erase(write.key);
    }
  }
  if (next == s.entries) return;
  Persist(s, next);
  s.entries = std::move(next);
}

void Prefs::Transaction::SetInt(std::string_view key, int value) {
  RequireUtf8(key);
  writes_.push_back({std::string(key), value});
}

void Prefs::Transaction::DeleteKey(std::string_view key) {
  writes_.push_back({std::string(key), std::nullopt});
}

const Prefs::Transaction::Write* Prefs::Transaction::Pending(std::string_view key) const {
  for (auto it = writes_.rbegin(); it != writes_.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

bool Prefs::Transaction::HasKey(std::string_view key) const {
  if (const Write* write = Pending(key)) return write->value.has_value();
  return Prefs::HasKey(key);
}

int Prefs::Transaction::GetInt(std::string_view key, int defaultValue) const {
  if (const Write* write = Pending(key)) return write->value.value_or(defaultValue);
  return Prefs::GetInt(key, defaultValue);
}

void Prefs::Transaction::Commit() {
  Prefs::Apply(writes_);
  writes_.clear();
}

}  // namespace engine
