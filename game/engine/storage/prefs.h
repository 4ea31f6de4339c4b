#pragma once
// Saved progress: integers by string key, kept in memory and mirrored to one file. Every change
// is on disk when the call returns; a crash leaves either the old or the new contents. The file
// format and the recovery rules are described in docs/saved-data.md.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/prefs_error.h"

namespace engine {

class Prefs {
 public:
  // Writes that belong together: they reach the disk in one write on Commit, or not at all.
  // Dropping a transaction without Commit discards it.
  class Transaction {
   public:
    struct Write {
      std::string key;
      std::optional<int> value;  // empty: the key is deleted
    };

    Transaction() = default;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&&) = default;
    Transaction& operator=(Transaction&&) = default;

    void SetInt(std::string_view key, int value);
    void DeleteKey(std::string_view key);
    // The committed state with this transaction's pending writes on top.
    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // Pending writes in the order they were made; later writes to a key win.
    const std::vector<Write>& writes() const { return writes_; }

    // Throws PrefsError if the writes cannot be stored; they then stay pending, so Commit can be
    // tried again. On success the transaction is empty and can be reused.
    void Commit();

   private:
    const Write* Pending(std::string_view key) const;
    std::vector<Write> writes_;
  };

  static bool HasKey(std::string_view key);
  static int GetInt(std::string_view key, int defaultValue = 0);
  // Keys must be valid UTF-8 (std::invalid_argument otherwise). Writes throw PrefsError when
  // the file cannot be written; nothing changes then.
  static void SetInt(std::string_view key, int value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Sorted by byte value, which for UTF-8 is code point order.
  static std::vector<std::string> Keys();

  // Loads the file and writes every later change to it. A missing file is an empty store; a
  // file that cannot be read or understood is moved aside to "<path>.broken-<N>" with a warning
  // in the log, and the store starts empty. A path that is not a regular file (a folder, a
  // device, a pipe) throws PrefsError and nothing changes. A symlink is followed: saves replace
  // the file it points to and the link stays. Until the first Open the store lives in memory only.
  static void Open(const std::string& path);
  static std::string path();
  // $XDG_DATA_HOME/tiltway/prefs.json, else $HOME/.local/share/tiltway/prefs.json.
  static std::string DefaultPath();
  // Forgets the file and the entries; the store is empty and in memory only afterwards.
  static void Close();

  // Called before each disk stage ("open", "write", "sync", "rename"); returning true makes that
  // stage fail with ENOSPC. Must not call back into Prefs.
  static void SetFaultHook(std::function<bool(std::string_view stage)> hook);

 private:
  static void Apply(const std::vector<Transaction::Write>& writes);
};

}  // namespace engine
