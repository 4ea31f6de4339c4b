#pragma once
// Reading a JSON file with errors that name the file, the line and the column.
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::json ReadJsonFile(const std::string& path);
// Parses text that came from `path` (for messages); line numbers count from 1.
nlohmann::json ParseJsonText(const std::string& text, const std::string& path);

}  // namespace engine
