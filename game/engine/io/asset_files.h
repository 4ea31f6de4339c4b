#pragma once
// Files read as assets: bounded reads and the search of the asset folders by name.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

// The whole file, refused with AssetError naming it when it cannot be read or is larger than
// `limit` bytes (checked before anything is allocated).
std::vector<uint8_t> ReadAssetFile(const std::string& path, size_t limit);

// Text for one line of a message: a library's reason or a name taken from a file may hold any
// byte, and its control characters (line breaks among them) become spaces.
std::string OneLine(std::string text);

// The first <folder>/<subfolder>/<name><ext> that exists, over the asset folders in the order
// they were added and the extensions in the order given; empty when there is none. Names that
// climb out of the folder ("..") are never looked for.
std::string FindAssetFile(const std::string& subfolder, const std::string& name,
                          std::initializer_list<const char*> extensions);

}  // namespace engine
