#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A change to the saved data could not be stored. Memory and disk are as they were before it.
class PrefsError : public std::runtime_error {
 public:
  PrefsError(std::string message, std::string path, int errorNumber)
      : std::runtime_error(std::move(message)), path_(std::move(path)), errorNumber_(errorNumber) {}

  const std::string& path() const { return path_; }
  // The errno of the failed operation (ENOSPC, EACCES, ...).
  int errorNumber() const { return errorNumber_; }

 private:
  std::string path_;
  int errorNumber_;
};

}  // namespace engine
