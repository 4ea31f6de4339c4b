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

// Deeper nesting than this is refused: nothing we read needs it, and walking it recursively
// (copies, dumps, the scene tree) would run out of stack.
inline constexpr int kMaxJsonDepth = 256;
// Files larger than this are refused before they are read whole.
inline constexpr size_t kMaxJsonFileBytes = 64u << 20;

// Why a text is not JSON: what is wrong, and the byte offset where it was found.
struct JsonProblem {
  size_t offset = 0;
  std::string what;
};
// False, with the problem filled in, when the text is malformed or nested too deep.
bool TryParseJson(const std::string& text, nlohmann::json& out, JsonProblem& problem);

nlohmann::json ReadJsonFile(const std::string& path);
// Parses text that came from `path` (for messages); `firstLine` is the file's line number of the
// text's first line, for text that is one line of a longer file.
nlohmann::json ParseJsonText(const std::string& text, const std::string& path, int firstLine = 1);

}  // namespace engine
