/*
 * Reads a whole file into memory and parses it as JSON, reporting an unreadable file or malformed
 * text as a JsonFileError that starts with the path. ReadJsonFile does the loading and leaves the
 * parsing to ParseJsonText.
 */
#include "engine/scene/json_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json ParseJsonText(const std::string& text, const std::string& path) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The library gives a byte offset; people read lines and columns.
    size_t offset = e.byte == 0 ? 0 : e.byte - 1;
    if (offset > text.size()) offset = text.size();
    int line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
      if (text[i] == '\n') { ++line; column = 1; }
      else ++column;
    }
    std::string what = e.what();
    // Keep only the library's description after its "parse error ...: " prefix.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    throw JsonFileError(path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": malformed JSON: " + what);
  }
}

nlohmann::json ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError(path + ": cannot be read: " + std::strerror(errno));
  std::stringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw JsonFileError(path + ": cannot be read: " + std::strerror(errno));
  return ParseJsonText(buf.str(), path);
}

}  // namespace engine
