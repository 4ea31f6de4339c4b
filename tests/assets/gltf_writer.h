#pragma once
// A small glTF 2.0 file written by hand: four nodes, each a triangle facing +z, placed at the
// file's right (-x), up (+y) and forward (+z), and one more down a parent turned 90 degrees about y.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::testing_assets {

inline std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += k[v >> 18 & 63];
    out += k[v >> 12 & 63];
    out += i + 1 < bytes.size() ? k[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? k[v & 63] : '=';
  }
  return out;
}

// A small triangle round the node's origin, counter-clockwise seen from +z: its positions,
// normals and indices.
inline std::vector<unsigned char> MarkerBuffer() {
  const float positions[] = {-0.1f, -0.1f, 0, 0.1f, -0.1f, 0, 0, 0.1f, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const unsigned short indices[] = {0, 1, 2, 0};
  std::vector<unsigned char> buf(sizeof positions + sizeof normals + sizeof indices);
  std::memcpy(buf.data(), positions, sizeof positions);
  std::memcpy(buf.data() + 36, normals, sizeof normals);
  std::memcpy(buf.data() + 72, indices, sizeof indices);
  return buf;
}

// The markers with their buffer inline; `binary` leaves the buffer's uri out, for a GLB file
// whose binary chunk holds it.
inline std::string MarkerGltf(bool binary = false) {
  const std::vector<unsigned char> buf = MarkerBuffer();
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [
    {"name": "Markers", "children": [1, 2, 3, 4]},
    {"name": "Right", "mesh": 0, "translation": [-1, 0, 0]},
    {"name": "Up", "mesh": 0, "translation": [0, 1, 0]},
    {"name": "Forward", "mesh": 0, "translation": [0, 0, 1]},
    {"name": "Turn", "rotation": [0, 0.70710678, 0, 0.70710678], "children": [5]},
    {"name": "Turned", "mesh": 0, "translation": [0, 0, 1]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
  "buffers": [{"byteLength": 80)" +
         (binary ? std::string() : R"(, "uri": "data:application/octet-stream;base64,)" + Base64(buf) + "\"") + R"(}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [-0.1, -0.1, 0], "max": [0.1, 0.1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";
}

// The binary form of a glTF: the header, its JSON chunk and, when given, the binary chunk that
// holds its first buffer.
inline std::string Glb(std::string json, const std::vector<unsigned char>& bin = {}) {
  while (json.size() % 4) json += ' ';
  std::string chunk(bin.begin(), bin.end());
  while (chunk.size() % 4) chunk += '\0';
  auto word = [](std::string& out, size_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i) & 0xff);
  };
  std::string out;
  word(out, 0x46546C67);  // "glTF"
  word(out, 2);
  word(out, 12 + 8 + json.size() + (chunk.empty() ? 0 : 8 + chunk.size()));
  word(out, json.size());
  word(out, 0x4E4F534A);  // "JSON"
  out += json;
  if (!chunk.empty()) {
    word(out, chunk.size());
    word(out, 0x004E4942);  // "BIN"
    out += chunk;
  }
  return out;
}

}  // namespace engine::testing_assets
