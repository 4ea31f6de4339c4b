/*
 * Looks up asset files by name in the asset folders and reads files whole into memory. A failed
 * search gives an empty string, while a failed read throws AssetError, so callers can try another
 * place before they report anything.
 */
#include "engine/io/asset_files.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/io/assets.h"

namespace engine {

std::string OneLine(std::string text) {
  // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
  // control characters; the cast keeps them intact.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = ' ';
  return text;
}

std::vector<uint8_t> ReadAssetFile(const std::string& path, size_t limit) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw AssetError(path + ": is a folder, not a file");
  // A pipe or a device could block a read for ever, or never end.
  if (!std::filesystem::is_regular_file(path, ec)) throw AssetError(path + ": no such file");
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw AssetError(path + ": cannot be opened");
  if (std::fseek(f.get(), 0, SEEK_END) != 0) throw AssetError(path + ": cannot be read");
  long size = std::ftell(f.get());
  if (size < 0) throw AssetError(path + ": cannot be read");
  if (static_cast<unsigned long>(size) > limit)
    throw AssetError(path + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
                     " allowed");
  std::rewind(f.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file skips the read and returns an empty vector.
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    throw AssetError(path + ": cannot be read");
  return bytes;
}

std::string FindAssetFile(const std::string& subfolder, const std::string& name,
                          std::initializer_list<const char*> extensions) {
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
  const std::vector<std::string>& folders = Assets::folders();
  // Folders are tried from the last added to the first, so a later folder's file hides one of the
  // same name in an earlier folder. Within a folder, the order of the extensions decides.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    for (const char* ext : extensions) {
      std::filesystem::path p = std::filesystem::path(*folder) / subfolder / (name + ext);
      std::error_code ec;
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
  }
  return {};
}

}  // namespace engine
