#include "engine/io/json_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

std::string Where(const std::string& text, size_t offset, const std::string& path, int firstLine) {
  if (offset > text.size()) offset = text.size();
  int line = firstLine, column = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') { ++line; column = 1; }
    else ++column;
  }
  return path + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Where nesting first goes deeper than allowed, or npos. Brackets inside strings do not count.
size_t TooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

// The library's tree builder, remembering where the parse failed: a number too large for a
// double is reported with no place otherwise.
struct Builder : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using json_sax_dom_parser::json_sax_dom_parser;
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    failedAt = position;
    failedToken = token;
    message = e.what();
    return false;
  }
  size_t failedAt = 0;
  std::string failedToken, message;
};

}  // namespace

bool TryParseJson(const std::string& text, nlohmann::json& out, JsonProblem& problem) {
  if (size_t at = TooDeepAt(text); at != std::string::npos) {
    problem = {at, "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep"};
    return false;
  }
  // The parser takes a NUL byte for the end of its input and would ignore whatever follows.
  if (size_t at = text.find('\0'); at != std::string::npos) {
    problem = {at, "a NUL byte, which no JSON text holds"};
    return false;
  }
  nlohmann::json result;
  Builder builder(result, /*allow_exceptions=*/false);
  if (nlohmann::json::sax_parse(text, &builder)) {
    out = std::move(result);
    return true;
  }
  std::string what = builder.message;
  // The position is one past the offending character, counted from 1.
  size_t offset = builder.failedAt == 0 ? 0 : builder.failedAt - 1;
  if (what.find("number overflow") != std::string::npos) {
    what = "number " + builder.failedToken + " is beyond the range of a double";
    if (offset + 1 >= builder.failedToken.size()) offset = offset + 1 - builder.failedToken.size();
  } else if (auto p = what.find("syntax error"); p != std::string::npos) {
    // Keep only the library's description after its "[json.exception...] " prefix.
    what = what.substr(p);
  } else if (auto q = what.find("] "); q != std::string::npos) {
    what = what.substr(q + 2);
  }
  problem = {offset, "malformed JSON: " + what};
  return false;
}

nlohmann::json ParseJsonText(const std::string& text, const std::string& path, int firstLine) {
  nlohmann::json result;
  JsonProblem problem;
  if (!TryParseJson(text, result, problem))
    throw JsonFileError(Where(text, problem.offset, path, firstLine) + ": " + problem.what);
  return result;
}

nlohmann::json ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError(path + ": cannot be read: " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxJsonFileBytes)
      throw JsonFileError(path + ": larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB");
  }
  if (in.bad()) throw JsonFileError(path + ": cannot be read: " + std::strerror(errno));
  return ParseJsonText(text, path);
}

}  // namespace engine
