/*
 * Stores a ModelData as a fixed header followed by a body, and reads it back. Encode writes the
 * body first, because the header carries its length and hash; Decode checks the header against the
 * bytes, walks the body with the same Transfer, and then runs CheckModelData. Write and Read add
 * the disk around these two. Failures on the reading side of Decode come out as one-line
 * AssetErrors.
 */
#include "engine/io/model_file.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/io/asset_files.h"
#include "engine/io/assets.h"

namespace engine {

// The file is little-endian and its values are copied as they lie in memory; every target we
// build for is little-endian too.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char kMagic[8] = {'T', 'W', 'M', 'O', 'D', 'E', 'L', '\0'};

struct Bytes {
  std::vector<uint8_t> data;
  void Write(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + size);
  }
  template <class T>
  void Put(T value) {
    Write(&value, sizeof value);
  }
};

// The reading side of Transfer over the body. Every count is weighed against what is left of
// the body before anything is allocated, so what the file can make us hold grows only with its
// own length.
class BodyReader {
 public:
  // Keeps a reference to the label, not a copy, so the string must outlive the reader.
  BodyReader(const uint8_t* bytes, size_t size, const std::string& label)
      : at_(bytes), end_(bytes + size), label_(label) {}

  template <class T>
  void Value(T& v) {
    Take(&v, sizeof v);
  }
  template <class T>
  void Array(std::vector<T>& v, size_t most) {
    const size_t n = Count(most, sizeof(T));
    v.resize(n);
    Take(v.data(), n * sizeof(T));
  }
  void Text(std::string& s) {
    const size_t n = Count(ModelData::kMaxText, 1);
    s.resize(n);
    Take(s.data(), n);
  }
  template <class T, class Each>
  void List(std::vector<T>& v, size_t most, size_t least, Each each) {
    v.resize(Count(most, least));
    for (T& e : v) each(e);
  }
  size_t left() const { return size_t(end_ - at_); }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw AssetError(label_ + ": " + what); }
  void Take(void* out, size_t size) {
    if (size > left())
      Fail("cut short: " + std::to_string(size) + " bytes wanted where " + std::to_string(left()) +
           " are left");
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (size > 0) std::memcpy(out, at_, size);
    at_ += size;
  }
  // Reads a count and refuses it before the caller resizes anything. With 280 bytes left and
  // meshes of at least 28 bytes each, a count of 10 passes and 11 fails.
  size_t Count(size_t most, size_t bytesEach) {
    uint32_t n = 0;
    Take(&n, sizeof n);
    if (n > most)
      Fail("a count of " + std::to_string(n) + " where at most " + std::to_string(most) +
           " are allowed");
    // Dividing what is left, rather than multiplying the count, cannot overflow; bytesEach must
    // not be 0.
    if (n > left() / bytesEach)
      Fail("cut short: a count of " + std::to_string(n) + " where the " + std::to_string(left()) +
           " bytes left hold at most " + std::to_string(left() / bytesEach));
    return n;
  }
  const uint8_t* at_;
  const uint8_t* end_;
  const std::string& label_;
};

uint32_t Vertices(const ModelData& model) {
  size_t n = 0;
  for (const ModelData::Mesh& mesh : model.meshes) n += mesh.vertices.size();
  return uint32_t(n);
}

// Copies the value out, since a pointer cast could read from an unaligned address.
template <class T>
T At(const uint8_t* bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

}  // namespace

// 64-bit FNV-1a: each byte is XORed in before the multiplication. It finds accidental damage only,
// and changing it makes existing files fail their checksum.
uint64_t ModelFile::Hash(const uint8_t* bytes, size_t size) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

std::vector<uint8_t> ModelFile::Encode(const ModelData& model, uint64_t source) {
  ModelData copy = model;  // the writer cuts over-long names in what it walks
  Bytes body;
  ModelDataWriter<Bytes> writer(body);
  Transfer(writer, copy);
  Bytes file;
  // Decode reads these fields back by fixed offset: mark 0, version 8, header size 12, body length
  // 16, body hash 24, source 32, then the four counts at 40, 44, 48 and 52. Moving or resizing one
  // means changing the offsets there as well.
  file.Write(kMagic, sizeof kMagic);
  file.Put(kVersion);
  file.Put(uint32_t(kHeaderBytes));
  file.Put(uint64_t(body.data.size()));
  file.Put(Hash(body.data.data(), body.data.size()));
  file.Put(source);
  file.Put(uint32_t(copy.materials.size()));
  file.Put(uint32_t(copy.meshes.size()));
  file.Put(uint32_t(copy.nodes.size()));
  file.Put(Vertices(copy));
  file.Write(body.data.data(), body.data.size());
  return std::move(file.data);
}

ModelData ModelFile::Decode(const uint8_t* bytes, size_t size, const std::string& label,
                            uint64_t* source) {
  auto fail = [&](const std::string& what) { throw AssetError(OneLine(label + ": " + what)); };
  // Has to come first: the header reads below need these bytes, and size - kHeaderBytes would wrap
  // around for a shorter file.
  if (size < kHeaderBytes)
    fail("not a model file: " + std::to_string(size) + " bytes, shorter than its header");
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
    fail("not a model file (its first bytes are not the model file's mark)");
  const auto version = At<uint32_t>(bytes, 8);
  if (version != kVersion)
    fail("a model file of version " + std::to_string(version) +
         ", where this build reads version " + std::to_string(kVersion));
  if (At<uint32_t>(bytes, 12) != kHeaderBytes)
    fail("its header is not of the size its version has");
  const auto bodyBytes = At<uint64_t>(bytes, 16);
  if (bodyBytes != size - kHeaderBytes)
    fail("its header says " + std::to_string(bodyBytes) + " bytes follow where the file holds " +
         std::to_string(size - kHeaderBytes));
  const uint8_t* body = bytes + kHeaderBytes;
  if (At<uint64_t>(bytes, 24) != Hash(body, size - kHeaderBytes))
    fail("damaged: its contents do not match their checksum");
  ModelData model;
  try {
    BodyReader reader(body, size - kHeaderBytes, label);
    Transfer(reader, model);
    // Bytes left over mean that the body and the walk disagree, even though the checksum matched.
    if (reader.left() != 0)
      fail(std::to_string(reader.left()) + " bytes past the end of the model");
    CheckModelData(model, label);
    if (At<uint32_t>(bytes, 40) != model.materials.size() ||
        At<uint32_t>(bytes, 44) != model.meshes.size() ||
        At<uint32_t>(bytes, 48) != model.nodes.size() || At<uint32_t>(bytes, 52) != Vertices(model))
      fail("its header's counts are not those of the model it holds");
  } catch (const AssetError& e) {
    // Errors from the reader and from CheckModelData carry the label and names as they are, so
    // they are put on one line here.
    throw AssetError(OneLine(e.what()));
  }
  // Set only once everything has passed; after a throw the caller's value is untouched.
  if (source) *source = At<uint64_t>(bytes, 32);
  return model;
}

void ModelFile::Write(const std::string& path, const ModelData& model, uint64_t source) {
  const std::vector<uint8_t> bytes = Encode(model, source);
  // The bytes go to a neighbouring file that is renamed over the target at the end, so a failed
  // write leaves an existing model file as it was.
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the test after it also catches errors that appear only then,
    // such as a full disk.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(part, ec);
      throw AssetError(path + ": cannot be written");
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    throw AssetError(path + ": cannot be written");
  }
}

ModelData ModelFile::Read(const std::string& path, uint64_t* source) {
  const std::vector<uint8_t> bytes = ReadAssetFile(path, kMaxBytes);
  return Decode(bytes.data(), bytes.size(), path, source);
}

}  // namespace engine
