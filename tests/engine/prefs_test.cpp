/*
 * Exercises the Prefs store on real files: values go in through Prefs or a Transaction and are
 * read back from memory, from the raw file text or after a reopen. The fixture gives a test its
 * own temporary folder and resets what the process shares: the open store, the fault hook and the
 * captured log lines. The hook hears the name of a disk stage before that stage runs, so tests use
 * it to count writes, to fail one or to die there. A forked child does the work where a test must
 * give up root or be killed.
 */
#include "engine/storage/prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::Prefs;
using engine::PrefsError;
using Entries = std::map<std::string, int>;

// A file that cannot be opened reads as an empty string, the same as an empty file, so a
// comparison with non-empty text also proves the file exists.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is in the file before the caller goes on.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the store's memory, not the file. To check what was saved, reopen the store first.
Entries Snapshot() {
  Entries entries;
  for (const auto& key : Prefs::Keys()) entries[key] = Prefs::GetInt(key);
  return entries;
}

// Takes the log lines as it reads them: a second call returns only warnings logged since the
// first, and other lines are dropped.
std::vector<std::string> Warnings() {
  std::vector<std::string> warnings;
  for (auto& line : Log::TakeFrameLines()) {
    if (line.starts_with("warning: ")) warnings.push_back(std::move(line));
  }
  return warnings;
}

// Prefs is static, so state left by one test would reach the next. SetUp and TearDown both clear
// the hook and close the store, and a test starts with no file open.
class PrefsTest : public testing::Test {
 protected:
  engine::Engine eng;  // its log lines hold the store's warnings

  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tiltway-prefs-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr) << std::strerror(errno);
    dir_ = name;
    file_ = dir_ + "/prefs.json";
    Log::SetEcho(false);
    // Drops lines logged before the test, which would otherwise be counted by the first call to
    // Warnings().
    Log::TakeFrameLines();
    Prefs::SetFaultHook(nullptr);
    Prefs::Close();
  }

  // Puts the folder's write permission back before deleting it, since a test that stops early can
  // leave it at 0555.
  void TearDown() override {
    Prefs::SetFaultHook(nullptr);
    Prefs::Close();
    ::chmod(dir_.c_str(), 0755);
    // With an error code, remove_all reports a failure here instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    Log::TakeFrameLines();
    Log::SetEcho(true);
  }

  // Names directly inside the test folder, subfolders included but not entered. They are sorted
  // because directory iteration has no fixed order.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes `entries` to the file through the store and reopens it.
  void Seed(const Entries& entries) {
    // Call this before RecordStages or a failing hook is set: the deletion and the inserts here
    // are writes too, and would be counted or refused.
    Prefs::Open(file_);
    Prefs::DeleteAll();
    for (const auto& [key, value] : entries) Prefs::SetInt(key, value);
    Prefs::Open(file_);
    // A failed ASSERT returns from Seed only; the calling test still runs on.
    ASSERT_EQ(Snapshot(), entries);
  }

  // Records the disk stages of every write.
  std::vector<std::string>& RecordStages() {
    // The caller gets a reference to the vector the hook appends to, so it can clear it between
    // steps and go on recording.
    stages_.clear();
    Prefs::SetFaultHook([this](std::string_view stage) {
      // The stage name is copied into a string, as the view need not outlive the call. Returning
      // false lets the stage go ahead.
      stages_.emplace_back(stage);
      return false;
    });
    return stages_;
  }

  std::string dir_;
  std::string file_;
  std::vector<std::string> stages_;
};

// Comparing the recorded stages with this checks both their order and that exactly one write took
// place: two writes would record eight names.
const std::vector<std::string> kOneWrite = {"open", "write", "sync", "rename"};

TEST_F(PrefsTest, ValuesAndOddKeysSurviveReopening) {
  // The key with a NUL inside is built with its length, 10; without it the string would stop after
  // "nul". The two int limits check that no value is narrowed on the way through the file.
  const Entries entries = {
      {"", 1},
      {"with space", INT_MAX},
      {"quote\" and \\ backslash", INT_MIN},
      {"line\nbreak\ttab", -7},
      {std::string("nul\0inside", 10), 3},
      {"\x01\x1f control", 4},
      {"ünïcödé", 5},
      {"runner 🏃 \xf4\x8f\xbf\xbf", 6},
      {"/slashes/and.dots", 0},
      {std::string(1000, 'k'), 8},
  };
  Prefs::Open(file_);
  EXPECT_FALSE(Prefs::HasKey("missing"));
  EXPECT_EQ(Prefs::GetInt("missing"), 0);
  EXPECT_EQ(Prefs::GetInt("missing", 42), 42);
  for (const auto& [key, value] : entries) Prefs::SetInt(key, value);

  // Closing empties the memory, so what is read after the next Open can only have come from the
  // file.
  Prefs::Close();
  EXPECT_TRUE(Prefs::Keys().empty());
  Prefs::Open(file_);
  EXPECT_EQ(Prefs::path(), file_);
  EXPECT_EQ(Snapshot(), entries);
  EXPECT_TRUE(Prefs::HasKey("with space"));
  EXPECT_FALSE(Prefs::HasKey("with"));
  EXPECT_EQ(Prefs::GetInt("/slashes/and.dots", 9), 0);  // stored zero is not absence
  EXPECT_TRUE(Warnings().empty());

  // Another reader sees the same entries.
  const auto doc = nlohmann::json::parse(ReadText(file_));
  // Parsed by the JSON library directly, so an error made alike by the store's writer and reader
  // would still show.
  EXPECT_EQ(doc["entries"].get<Entries>(), entries);
}

TEST_F(PrefsTest, FileIsSortedReadableJson) {
  Prefs::Open(file_);
  Prefs::SetInt("zeta", 1);
  Prefs::SetInt("alpha", -2);
  Prefs::SetInt("é", 3);
  // Keys are ordered by their bytes, not by a language's alphabet: the first UTF-8 byte of "é" is
  // above any ASCII letter, so it comes after "zeta".
  EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"alpha", "zeta", "é"}));
  // Pins the whole text, including the two-space indent, the final newline and "é" written as
  // itself and not as an escape. A change of layout must be made here as well.
  EXPECT_EQ(ReadText(file_),
            "{\n"
            "  \"format\": \"tiltway-prefs\",\n"
            "  \"version\": 1,\n"
            "  \"entries\": {\n"
            "    \"alpha\": -2,\n"
            "    \"zeta\": 1,\n"
            "    \"é\": 3\n"
            "  }\n"
            "}\n");
}

TEST_F(PrefsTest, KeysThatAreNotUtf8AreRefused) {
  Seed({{"a", 1}});
  const std::string before = ReadText(file_);
  // One key begins with two valid letters, so checking only the start of a key would not pass.
  for (const std::string key : {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xe2\x82",
                                "ok\xf4\x90\x80\x80", "\x80"}) {
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_THROW(Prefs::SetInt(key, 1), std::invalid_argument);
    // A transaction refuses the key when it is set, not at Commit, and records nothing for it.
    Prefs::Transaction tx;
    EXPECT_THROW(tx.SetInt(key, 1), std::invalid_argument);
    EXPECT_TRUE(tx.writes().empty());
  }
  EXPECT_EQ(Snapshot(), (Entries{{"a", 1}}));
  EXPECT_EQ(ReadText(file_), before);
}

TEST_F(PrefsTest, OnlyChangesReachTheDisk) {
  Seed({{"a", 1}});
  auto& stages = RecordStages();
  // Setting the value already stored and deleting an absent key both leave the entries as they
  // are, so neither may touch the disk.
  Prefs::SetInt("a", 1);
  Prefs::DeleteKey("absent");
  {
    // What counts is the net result: "a" goes 1, 5, 1 and "new" comes and goes, so the commit
    // finds nothing to save despite four recorded writes.
    Prefs::Transaction tx;
    tx.SetInt("a", 5);
    tx.SetInt("a", 1);
    tx.SetInt("new", 1);
    tx.DeleteKey("new");
    tx.Commit();
  }
  EXPECT_TRUE(stages.empty());

  Prefs::SetInt("a", 2);
  EXPECT_EQ(stages, kOneWrite);
  stages.clear();
  // Clearing one or more entries is a single write; clearing an empty store, as the next call
  // does, is none.
  Prefs::DeleteAll();
  EXPECT_EQ(stages, kOneWrite);
  stages.clear();
  Prefs::DeleteAll();
  EXPECT_TRUE(stages.empty());
  Prefs::Open(file_);
  EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(PrefsTest, TransactionLandsInOneWrite) {
  Seed({{"old", 1}, {"kept", 2}});
  auto& stages = RecordStages();
  Prefs::Transaction tx;
  // Ten changes are gathered, nine new keys and one deletion. Saved one by one they would record
  // forty stages instead of four.
  for (int i = 0; i < 9; ++i) tx.SetInt("k" + std::to_string(i), i * 10);
  tx.DeleteKey("old");
  EXPECT_TRUE(stages.empty());
  tx.Commit();
  EXPECT_EQ(stages, kOneWrite);
  // A successful commit empties the list, so committing again would not repeat the changes.
  EXPECT_TRUE(tx.writes().empty());

  Prefs::Open(file_);
  // The nine new keys, k0 to k8, plus "kept".
  EXPECT_EQ(Prefs::Keys().size(), 10u);
  EXPECT_FALSE(Prefs::HasKey("old"));
  EXPECT_EQ(Prefs::GetInt("kept"), 2);
  EXPECT_EQ(Prefs::GetInt("k8"), 80);
}

TEST_F(PrefsTest, TransactionReadsItsOwnWritesAndKeepsTheirOrder) {
  Seed({{"a", 1}, {"b", 2}});
  {
    Prefs::Transaction tx;
    tx.SetInt("b", 20);
    tx.DeleteKey("a");
    tx.SetInt("c", 3);
    tx.DeleteKey("c");  // a later write to the same key wins
    tx.DeleteKey("d");
    tx.SetInt("d", 4);

    EXPECT_EQ(tx.GetInt("b"), 20);
    EXPECT_FALSE(tx.HasKey("a"));
    // A deletion recorded in the transaction hides the stored 1, so the caller's default is
    // returned.
    EXPECT_EQ(tx.GetInt("a", -1), -1);
    EXPECT_FALSE(tx.HasKey("c"));
    EXPECT_EQ(tx.GetInt("d"), 4);
    // Everyone else still sees the committed state.
    EXPECT_EQ(Prefs::GetInt("b"), 2);
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("d"));

    std::vector<std::string> order;
    // The list keeps both writes to "c" and both to "d" in the order they were made, not just the
    // last for a key. An entry without a value is a deletion.
    for (const auto& write : tx.writes()) {
      order.push_back(write.key + (write.value ? "=" + std::to_string(*write.value) : " deleted"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"b=20", "a deleted", "c=3", "c deleted", "d deleted",
                                               "d=4"}));
    tx.Commit();
  }
  // Applied in order, "a" goes, "c" is set and deleted again, and "d" is deleted and then set,
  // which leaves "b" and "d".
  const Entries expected = {{"b", 20}, {"d", 4}};
  EXPECT_EQ(Snapshot(), expected);
  Prefs::Open(file_);
  EXPECT_EQ(Snapshot(), expected);
}

TEST_F(PrefsTest, TransactionWithoutCommitIsDiscarded) {
  Seed({{"a", 1}});
  // Recording starts after Seed, so a stage seen below could only come from the transaction going
  // out of scope.
  auto& stages = RecordStages();
  {
    Prefs::Transaction tx;
    tx.SetInt("a", 2);
    tx.SetInt("b", 3);
  }
  EXPECT_TRUE(stages.empty());
  EXPECT_EQ(Snapshot(), (Entries{{"a", 1}}));
}

// Every kind of change, failing at every disk stage: nothing moves, and the same change goes
// through once the disk recovers (for a transaction, by committing it again).
TEST_F(PrefsTest, FailedWriteChangesNeitherMemoryNorDisk) {
  const Entries seed = {{"a", 1}, {"b", 2}};
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. They all take the
    // transaction so that one loop can run them, though only the last uses it.
    void (*change)(Prefs::Transaction&);
    Entries after;
  } kChanges[] = {
      {"SetInt", [](Prefs::Transaction&) { Prefs::SetInt("a", 10); }, {{"a", 10}, {"b", 2}}},
      {"DeleteKey", [](Prefs::Transaction&) { Prefs::DeleteKey("b"); }, {{"a", 1}}},
      {"DeleteAll", [](Prefs::Transaction&) { Prefs::DeleteAll(); }, {}},
      {"Transaction",
       [](Prefs::Transaction& tx) {
         // The lambda runs twice with the same transaction. On the retry, writes still held from
         // the failed commit are committed as they stand; recording them again would double the
         // list.
         if (tx.writes().empty()) {
           tx.SetInt("a", 10);
           tx.SetInt("c", 3);
           tx.DeleteKey("b");
         }
         tx.Commit();
       },
       {{"a", 10}, {"c", 3}}},
  };
  for (const auto& change : kChanges) {
    // Four changes times four stages gives sixteen rounds, each starting from the same seed.
    for (const std::string stage : {"open", "write", "sync", "rename"}) {
      SCOPED_TRACE(std::string(change.name) + " failing at " + stage);
      Prefs::SetFaultHook(nullptr);
      Seed(seed);
      const std::string before = ReadText(file_);
      // Returning true makes the named stage fail. The lambda refers to this round's `stage`, so
      // it must be removed before the round ends, as happens ahead of the retry.
      Prefs::SetFaultHook([&](std::string_view s) { return s == stage; });

      Prefs::Transaction tx;
      try {
        change.change(tx);
        ADD_FAILURE() << "no PrefsError";
      } catch (const PrefsError& e) {
        // A failure forced by the hook is reported as a full disk, and the message must name both
        // the file and the reason.
        EXPECT_EQ(e.errorNumber(), ENOSPC);
        EXPECT_EQ(e.path(), file_);
        EXPECT_NE(std::string(e.what()).find(file_), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
      }
      EXPECT_EQ(Snapshot(), seed);
      EXPECT_EQ(ReadText(file_), before);
      // The temporary file must be gone too, even when the failure comes after it was created.
      EXPECT_EQ(Listing(), std::vector<std::string>{"prefs.json"});

      Prefs::SetFaultHook(nullptr);
      change.change(tx);
      EXPECT_EQ(Snapshot(), change.after);
      Prefs::Open(file_);
      EXPECT_EQ(Snapshot(), change.after);
    }
  }
}

// Empty when a write into the read-only folder is refused with EACCES and changes nothing.
std::string RefusedWrite() {
  try {
    Prefs::SetInt("a", 2);
    return "the write was stored";
  } catch (const PrefsError& e) {
    if (e.errorNumber() != EACCES) return "refused with error " + std::to_string(e.errorNumber());
    if (std::string(e.what()).find(std::strerror(EACCES)) == std::string::npos) {
      return std::string("the message does not say why: ") + e.what();
    }
  }
  // Memory is checked here because this may run in a forked child, whose copy of the store the
  // parent cannot see. An empty result means success.
  return Prefs::GetInt("a") == 1 ? "" : "memory changed";
}

TEST_F(PrefsTest, ReadOnlyFolderRefusesTheWrite) {
  Seed({{"a", 1}});
  const std::string before = ReadText(file_);
  // A save creates a temporary file beside the old one and renames it, so the folder's permission
  // decides, not that of the file.
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  std::string failure;
  if (::geteuid() != 0) {
    failure = RefusedWrite();
  } else {
    // Folder permissions do not stop root: the write is tried by a child that has given up
    // root for the unprivileged user.
    int out[2];
    // Carries the child's verdict back as text, since an exit status could not say what went
    // wrong.
    ASSERT_EQ(::pipe(out), 0) << std::strerror(errno);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
      ::close(out[0]);
      // The group is dropped first: once the user is no longer root, the process may not change
      // its group.
      const std::string result = ::setgid(65534) == 0 && ::setuid(65534) == 0
                                     ? RefusedWrite()
                                     : std::string("could not drop root: ") + std::strerror(errno);
      const bool sent = ::write(out[1], result.data(), result.size()) ==
                        static_cast<ssize_t>(result.size());
      ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    // Reading ends at end of file, which comes only when no write end is left open; that is why
    // the parent closes its own first. An empty text is the good result.
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Tells a child that crashed or could not send its answer from one that sent an empty,
    // successful answer.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Prefs::GetInt("a"), 1);
  EXPECT_EQ(ReadText(file_), before);

  // With the permission back, the same write goes through, so the refusal left the store usable.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  Prefs::SetInt("a", 2);
  Prefs::Open(file_);
  EXPECT_EQ(Prefs::GetInt("a"), 2);
}

TEST_F(PrefsTest, BrokenFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::string valid = R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": 1}})";
  // Values must be JSON integers that fit an int32: 2.0 is refused although it is whole, and
  // 2147483648 is one above the largest. A newer version counts as broken too, so its file is kept
  // and not overwritten.
  const struct {
    const char* name;
    std::string contents;
  } kBroken[] = {
      {"empty", ""},
      {"garbage", "\x01\x02 not json at all"},
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"array", "[1, 2]"},
      {"wrong format", R"({"format": "other", "version": 1, "entries": {}})"},
      {"no format", R"({"version": 1, "entries": {}})"},
      {"newer version", R"({"format": "tiltway-prefs", "version": 2, "entries": {}})"},
      {"version as text", R"({"format": "tiltway-prefs", "version": "1", "entries": {}})"},
      {"entries not an object", R"({"format": "tiltway-prefs", "version": 1, "entries": []})"},
      {"no entries", R"({"format": "tiltway-prefs", "version": 1})"},
      {"float", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": 1.5}})"},
      {"integral float", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": 2.0}})"},
      {"string", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": "3"}})"},
      {"bool", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": true}})"},
      {"null", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": null}})"},
      {"above int32", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": 2147483648}})"},
      {"below int32",
       R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": -2147483649}})"},
      {"huge", R"({"format": "tiltway-prefs", "version": 1, "entries": {"a": 1e400}})"},
      {"not utf-8", "{\"format\": \"tiltway-prefs\", \"version\": 1, \"entries\": {\"\xff\": 1}}"},
  };
  for (const auto& broken : kBroken) {
    SCOPED_TRACE(broken.name);
    // A fresh folder per case makes the copy's number start at 1 again.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteText(file_, broken.contents);

    Prefs::Open(file_);
    EXPECT_TRUE(Prefs::Keys().empty());
    const auto warnings = Warnings();
    // Exactly one warning, and it names the copy so that a user can find the old data.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file_ + ".broken-1"), std::string::npos) << warnings[0];
    EXPECT_EQ(Listing(), std::vector<std::string>{"prefs.json.broken-1"});
    EXPECT_EQ(ReadText(file_ + ".broken-1"), broken.contents);

    // The next save makes a new file in the old place, and it loads without a warning.
    Prefs::SetInt("fresh", 1);
    Prefs::Open(file_);
    EXPECT_EQ(Snapshot(), (Entries{{"fresh", 1}}));
    EXPECT_TRUE(Warnings().empty());
  }
}

TEST_F(PrefsTest, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
  // Only a saved file is ever moved aside: a folder, a device or a pipe in its place is someone
  // else's, and reading a device or a pipe would never end.
  Seed({{"kept", 4}});
  fs::create_directory(dir_ + "/folder");
  WriteText(dir_ + "/folder/inside", "x");
  // Nothing ever writes to this pipe, so an Open that simply tried to read it would hang the test.
  ASSERT_EQ(::mkfifo((dir_ + "/pipe").c_str(), 0644), 0) << std::strerror(errno);
  fs::create_symlink("/dev/zero", dir_ + "/zero-link");
  for (const std::string name : {"folder", "pipe", "zero-link"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + "/" + name;
    try {
      // Open must throw before it gives up the current store: the path and entries checked below
      // are still those of the seeded file.
      Prefs::Open(path);
      ADD_FAILURE() << "opened";
    } catch (const PrefsError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
    EXPECT_EQ(Prefs::path(), file_) << "the open store is kept";
    EXPECT_EQ(Snapshot(), (Entries{{"kept", 4}}));
  }
  EXPECT_EQ(ReadText(dir_ + "/folder/inside"), "x");
  EXPECT_TRUE(fs::is_fifo(dir_ + "/pipe"));
  EXPECT_EQ(fs::read_symlink(dir_ + "/zero-link"), "/dev/zero");
}

TEST_F(PrefsTest, AHugeFileIsMovedAsideUnreadWhole) {
  WriteText(file_, std::string(5u << 20, ' ') + "{}");
  Prefs::Open(file_);
  EXPECT_TRUE(Prefs::Keys().empty());
  ASSERT_EQ(Warnings().size(), 1u);
  // 5u << 20 is 5,242,880 spaces, and the braces make it 5,242,882 bytes. The same size after the
  // move shows that the copy was not cut short.
  EXPECT_EQ(fs::file_size(file_ + ".broken-1"), (5u << 20) + 2);
}

TEST_F(PrefsTest, ASymlinkedFileIsWrittenThroughAndKeepsItsLink) {
  fs::create_directory(dir_ + "/real");
  const std::string target = dir_ + "/real/saved.json";
  fs::create_symlink("real/saved.json", file_);  // relative, and dangling until the first save
  Prefs::Open(file_);
  // A rename onto the link itself would replace it with a regular file, so the save has to go to
  // the link's target.
  Prefs::SetInt("coins", 12);
  EXPECT_TRUE(fs::is_symlink(file_));
  Prefs::Open(file_);
  EXPECT_EQ(Prefs::GetInt("coins"), 12);
  EXPECT_NE(ReadText(target).find("\"coins\": 12"), std::string::npos);
  // Only the link and the folder are here: no temporary file was left beside the link.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"prefs.json", "real"}));

  // A broken target is moved aside beside itself; the link stays for the next save.
  WriteText(target, "{ not json");
  Prefs::Open(file_);
  EXPECT_TRUE(Prefs::Keys().empty());
  EXPECT_EQ(ReadText(target + ".broken-1"), "{ not json");
  EXPECT_TRUE(fs::is_symlink(file_));
  Prefs::SetInt("coins", 1);
  // The link still holds its relative text, so the folder could be moved as a whole without
  // breaking it.
  EXPECT_EQ(fs::read_symlink(file_), "real/saved.json");
  EXPECT_NE(ReadText(target).find("\"coins\": 1"), std::string::npos);
}

TEST_F(PrefsTest, SecondBrokenFileKeepsTheFirstCopy) {
  WriteText(file_, "first");
  Prefs::Open(file_);
  WriteText(file_, "second");
  Prefs::Open(file_);
  // Takes number 3 in advance. The third broken file finds 1, 2 and 3 in use and goes to 4, so no
  // existing copy is overwritten.
  WriteText(file_ + ".broken-3", "someone else's");
  WriteText(file_, "third");
  Prefs::Open(file_);
  EXPECT_EQ(Warnings().size(), 3u);
  EXPECT_EQ(ReadText(file_ + ".broken-1"), "first");
  EXPECT_EQ(ReadText(file_ + ".broken-2"), "second");
  EXPECT_EQ(ReadText(file_ + ".broken-3"), "someone else's");
  EXPECT_EQ(ReadText(file_ + ".broken-4"), "third");
}

TEST_F(PrefsTest, MissingFileAndStaleTemporaryAreQuietlyIgnored) {
  Prefs::Open(file_);
  EXPECT_TRUE(Prefs::Keys().empty());
  EXPECT_TRUE(Listing().empty());  // nothing is created until the first change

  Prefs::SetInt("a", 1);
  // Imitates a save cut off before its rename. Open must neither read this file nor warn about it,
  // only remove it.
  WriteText(file_ + ".tmp", "{half a wri");
  Prefs::Open(file_);
  EXPECT_EQ(Snapshot(), (Entries{{"a", 1}}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"prefs.json"});
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(PrefsTest, FoldersAreCreatedOnFirstWrite) {
  const std::string nested = dir_ + "/data/tiltway/prefs.json";
  Prefs::Open(nested);
  EXPECT_FALSE(fs::exists(dir_ + "/data"));
  // Both missing levels, "data" and "tiltway", are made by this write; opening alone leaves the
  // disk untouched.
  Prefs::SetInt("a", 1);
  Prefs::Open(nested);
  EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsTest, WithoutAFileTheStoreLivesInMemory) {
  // SetUp left the store closed, so there is no path to write to and the changes stay in memory.
  auto& stages = RecordStages();
  Prefs::SetInt("a", 1);
  Prefs::Transaction tx;
  tx.SetInt("b", 2);
  tx.Commit();
  EXPECT_EQ(Snapshot(), (Entries{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(Prefs::path(), "");
  EXPECT_TRUE(stages.empty());
}

TEST(PrefsDefaultPath, FollowsTheUserDataFolder) {
  // The optional keeps an unset variable apart from an empty one, which matters when both are put
  // back at the end.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  // An unset, empty or relative XDG_DATA_HOME falls back to the folder under HOME; only an
  // absolute path is used.
  const struct {
    const char* xdg;  // nullptr: unset
    std::string expected;
  } kCases[] = {
      {"/data/user", "/data/user/tiltway/prefs.json"},
      {nullptr, "/home/runner/.local/share/tiltway/prefs.json"},
      {"", "/home/runner/.local/share/tiltway/prefs.json"},
      {"relative/dir", "/home/runner/.local/share/tiltway/prefs.json"},
  };
  ::setenv("HOME", "/home/runner", 1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg) {
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(Prefs::DefaultPath(), c.expected);
  }
  // The environment belongs to the whole process, so a variable that was unset must be unset
  // again, not left empty.
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

// The child writes until it kills itself at `killAt`, counted in stages of the durable write
// (open, write, sync, rename: four a write): odd steps set "single", even steps commit a
// transaction setting a, b, c and one of mark-0 / mark-2 (deleting the other) to the step number.
// Any snapshot of that sequence has a == b == c == the mark, and "single" one step before or
// after it.
[[noreturn]] void WriteUntilKilled(const std::string& path, long killAt) {
  // Nothing may leave this function by return or exception, or the child would go on running the
  // parent's tests. Exit codes 1 and 2 both tell the parent that the kill never came.
  try {
    long stages = 0;
    Prefs::SetFaultHook([&](std::string_view) {
      // The count is compared before it is raised, so killAt 0 dies at the first open and 5 at the
      // "write" stage of the second write. SIGKILL cannot be caught, so no cleanup runs.
      if (stages++ == killAt) ::raise(SIGKILL);
      return false;
    });
    Prefs::Open(path);
    // Goes on from the last step that reached the disk. The bigger of the two is that step,
    // because odd and even steps take turns.
    int step = std::max(Prefs::GetInt("single"), Prefs::GetInt("a")) + 1;
    // The bound ends the loop, and the child with it, if the hook is never reached often enough.
    for (const int last = step + 1000000; step < last; ++step) {
      if (step % 2) {
        Prefs::SetInt("single", step);
        continue;
      }
      // Step 2 sets mark-2 and deletes mark-0, step 4 does the reverse. A transaction saved only
      // in part would show up as a wrong or a second mark.
      const bool zero = step % 4 == 0;
      Prefs::Transaction tx;
      tx.SetInt("a", step);
      tx.SetInt("b", step);
      tx.SetInt("c", step);
      tx.SetInt(zero ? "mark-0" : "mark-2", step);
      tx.DeleteKey(zero ? "mark-2" : "mark-0");
      tx.Commit();
    }
  } catch (...) {
    ::_exit(2);
  }
  ::_exit(1);
}

TEST_F(PrefsTest, KilledWriterAlwaysLeavesALoadableFile) {
  // Every round kills the writer at a chosen point: before each of the four stages of a write,
  // after 0 to 7 whole writes, single keys and transactions alike. The same kills every run.
  constexpr int kStages = 4;
  // killAt repeats after 32 rounds, four stages times eight counts of whole writes, so 200 rounds
  // go through the full set six times.
  constexpr int kKills = 200;

  int kills = 0;
  int midWrite = 0;  // kills that left a temporary file behind
  int reached = 0;
  // Stops at the first failure, since later rounds build on the file and on `reached`.
  for (int round = 0; round < kKills && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // For round 37, 37 / 4 is 9, 9 % 8 is 1 and 37 % 4 is 1, so killAt is 1 * 4 + 1 = 5: one whole
    // write, then death before the second stage of the next.
    const long killAt = static_cast<long>(round / kStages % 8) * kStages + round % kStages;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) WriteUntilKilled(file_, killAt);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, status " << status;
    ++kills;
    // This has to come before Open, which removes the temporary file.
    if (fs::exists(file_ + ".tmp")) ++midWrite;

    Prefs::Open(file_);
    EXPECT_TRUE(Warnings().empty());
    const auto listing = Listing();
    // The folder is still empty in the first four rounds, where the kill comes before the first
    // rename.
    EXPECT_TRUE(listing.empty() || listing == std::vector<std::string>{"prefs.json"})
        << testing::PrintToString(listing);

    const Entries e = Snapshot();
    for (const auto& [key, value] : e) {
      EXPECT_TRUE(key == "single" || key == "a" || key == "b" || key == "c" || key == "mark-0" ||
                  key == "mark-2")
          << key;
    }
    const int single = Prefs::GetInt("single");
    const int a = Prefs::GetInt("a");
    if (Prefs::HasKey("single")) {
      EXPECT_EQ(single % 2, 1);
    }
    if (Prefs::HasKey("a")) {
      EXPECT_EQ(a % 2, 0);
      EXPECT_EQ(Prefs::GetInt("b", -1), a);
      EXPECT_EQ(Prefs::GetInt("c", -1), a);
      const std::string mark = a % 4 == 0 ? "mark-0" : "mark-2";
      EXPECT_EQ(Prefs::GetInt(mark, -1), a);
      // The five are "single", a, b, c and one mark. "single" must be there because step 1 comes
      // before the first transaction.
      EXPECT_EQ(e.size(), 5u);
      EXPECT_EQ(std::abs(single - a), 1);
    } else {
      // Before the first transaction lands there is at most "single".
      EXPECT_LE(e.size(), 1u);
    }
    // Every whole write before the kill is on disk, and nothing of the one it interrupted.
    const int now = std::max(single, a);
    // In round 37, killAt / kStages is 5 / 4 = 1, so the last saved step must be exactly one past
    // the previous round's.
    EXPECT_EQ(now, reached + static_cast<int>(killAt / kStages));
    reached = now;
  }
  EXPECT_EQ(kills, kKills);
  // A kill at "open" comes before the file exists, the other three after it: 200 * 3 / 4 = 150.
  EXPECT_EQ(midWrite, kKills * 3 / kStages) << "kills after the open leave the temporary file";
}

}  // namespace
