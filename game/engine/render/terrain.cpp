/*
 * Turns a terrain's fields into a grid of heights and, on demand, a mesh. Build writes the fields
 * into a text name and asks Assets for the shape of that name; the maker registered for the kind
 * parses the name back and computes the heights. Heights and mesh live in the shape, so terrains
 * holding the same shape share both. The readers use that shape and give an empty list, a null
 * mesh or the corner's height until Build has set it. Enabling and disabling only keep the list
 * behind all().
 */
#include "engine/render/terrain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/registration.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/terrain_collider.h"
#include "engine/io/assets.h"

namespace engine {

ENGINE_REGISTER_TYPE(Terrain)

void Terrain::Describe(TypeInfo<Terrain>& t) {
  t.summary("A drawn height field of hills around a flat valley, made from a seed.");
  t.field("size", &Terrain::size).doc("width (x), height of the tallest hill (y) and length (z), world units");
  t.field("resolutionX", &Terrain::resolutionX).doc("samples across");
  t.field("resolutionZ", &Terrain::resolutionZ).doc("samples along");
  t.field("seed", &Terrain::seed).doc("of the hills' noise; the same seed gives the same hills");
  t.field("valleyCenter", &Terrain::valleyCenter).doc("local x of the valley's middle");
  t.field("valleyHalfWidth", &Terrain::valleyHalfWidth).doc("flat floor each side of the middle");
  t.field("slopeWidth", &Terrain::slopeWidth).doc("from the floor to the full hill height");
  t.field("hillScale", &Terrain::hillScale).doc("size of the hills' bumps");
  t.field("material", &Terrain::material).doc("what it is drawn with; `material/NAME`");
}

namespace {
// Unsigned arithmetic wraps, so negative coordinates and seeds are well defined. The low 24 bits
// are kept because a float holds each such integer exactly; dividing by the largest, 16777215,
// gives 0..1 with both ends possible.
float Hash(int x, int z, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Smooth value noise in 0..1 on a grid of samples, at xs[i], zs[j] in lattice units. Along x a
// sample's cell and smoothed place in it are the same in every row, along z in every column,
// and each lattice value serves many samples: all of them are worked out once.
class GridNoise {
 public:
  GridNoise(int seed, const std::vector<float>& xs, const std::vector<float>& zs) : seed_(seed) {
    Axis(xs, cellX_, tX_);
    Axis(zs, cellZ_, tZ_);
    if (cellX_.empty() || cellZ_.empty()) return;
    const auto [loX, hiX] = std::minmax_element(cellX_.begin(), cellX_.end());
    const auto [loZ, hiZ] = std::minmax_element(cellZ_.begin(), cellZ_.end());
    // The last cell also reads the lattice value after it, hence the 2: cells 0..3 need values
    // 0..4, and 3 - 0 + 2 = 5. Axis keeps cells within 1e9 either way, so the product below fits
    // in 64 bits.
    const int64_t w = int64_t{*hiX} - *loX + 2, h = int64_t{*hiZ} - *loZ + 2;
    if (w * h > (int64_t{1} << 22)) return;  // far-flung samples: hashed as they come
    width_ = static_cast<size_t>(w);
    values_.resize(static_cast<size_t>(w * h));
    for (int64_t j = 0; j < h; ++j)
      for (int64_t i = 0; i < w; ++i)
        values_[static_cast<size_t>(j * w + i)] = Hash(static_cast<int>(*loX + i), static_cast<int>(*loZ + j), seed_);
    for (int c : cellX_) columns_.push_back(static_cast<size_t>(c - *loX));
    // Stored already multiplied by the width, so a row plus a column indexes values_ directly.
    for (int c : cellZ_) rows_.push_back(static_cast<size_t>(c - *loZ) * width_);
  }

  float operator()(size_t i, size_t j) const {
    float a, b, c, d;
    // An empty table means the constructor found the area too large. Both branches take the same
    // four corners from the same hash, so the result does not depend on the branch.
    if (!values_.empty()) {
      const float* v = &values_[rows_[j] + columns_[i]];
      a = v[0], b = v[1], c = v[width_], d = v[width_ + 1];
    } else {
      const int ix = cellX_[i], iz = cellZ_[j];
      a = Hash(ix, iz, seed_), b = Hash(ix + 1, iz, seed_);
      c = Hash(ix, iz + 1, seed_), d = Hash(ix + 1, iz + 1, seed_);
    }
    return Mathf::Lerp(Mathf::Lerp(a, b, tX_[i]), Mathf::Lerp(c, d, tX_[i]), tZ_[j]);
  }

 private:
  static void Axis(const std::vector<float>& at, std::vector<int>& cells, std::vector<float>& ts) {
    for (float v : at) {
      // Any float the fields can give (a tiny hillScale, an infinite size) stays a valid cell.
      if (!(std::fabs(v) < 1e9f)) v = std::isnan(v) ? 0.0f : std::copysign(1e9f, v);
      // Floor, not truncation, keeps the place in the cell within 0..1 below zero: -0.25 is cell
      // -1 at 0.75.
      const int cell = static_cast<int>(std::floor(v));
      const float t = v - static_cast<float>(cell);
      cells.push_back(cell);
      // The curve is level at 0 and 1, so neighbouring cells meet without a crease: 0.25 becomes
      // 0.0625 * 2.5 = 0.15625.
      ts.push_back(t * t * (3 - 2 * t));
    }
  }
  int seed_;
  std::vector<int> cellX_, cellZ_;
  std::vector<float> tX_, tZ_;
  size_t width_ = 0;
  std::vector<float> values_;          // lattice values, row by row along z
  std::vector<size_t> columns_, rows_;  // where each sample's cell starts among them
};
}  // namespace

// Built at awake, not enable: switching a terrain off and on must not rebuild it.
void Terrain::OnComponentAwake() { Build(); }

namespace detail {
// A terrain's heights and, once it is drawn, its mesh: an asset named by the fields it is made
// from. Scenes make the same terrains at every load, and a themed scene drops some of its
// terrains at once, so equal terrains share one and the mesh waits for the first draw.
class TerrainShape : public Asset {
 public:
  static constexpr const char* kAssetKind = "terrain";
  const char* kind() const override { return kAssetKind; }
  Vector3 size;
  int rx = 2, rz = 2;
  std::vector<float> heights;
  std::shared_ptr<Mesh> mesh;
};
}  // namespace detail

namespace {

// Build's initialiser, NameOf and Parse all follow this order. A new field that changes the
// heights must go into each of them, or terrains that differ in it would share one shape.
struct Fields {
  float sizeX, sizeY, sizeZ;
  int rx, rz, seed;
  float valleyCenter, valleyHalfWidth, slopeWidth, hillScale;
};

// The fields as the shape's name: shortest exact decimals, comma-separated.
std::string NameOf(const Fields& f) {
  std::string name;
  auto add = [&](auto v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (!name.empty()) name += ',';
    name.append(buf, r.ptr);
  };
  // The default fields give 400,60,2000,33,65,1,200,60,80,120. Each float reads back as exactly
  // the same value, so heights made from the parsed name match the fields.
  add(f.sizeX), add(f.sizeY), add(f.sizeZ), add(f.rx), add(f.rz), add(f.seed);
  add(f.valleyCenter), add(f.valleyHalfWidth), add(f.slopeWidth), add(f.hillScale);
  return name;
}

// Succeeds only if all ten values are present, separated by single commas, with nothing after
// them. Once one fails, the remaining calls of take do nothing and f is left partly filled.
bool Parse(std::string_view name, Fields& f) {
  const char* p = name.data();
  const char* const end = name.data() + name.size();
  bool ok = true, first = true;
  auto take = [&](auto& v) {
    if (!ok) return;
    if (!first && (p == end || *p++ != ',')) {
      ok = false;
      return;
    }
    first = false;
    auto r = std::from_chars(p, end, v);
    ok = r.ec == std::errc();
    p = r.ptr;
  };
  take(f.sizeX), take(f.sizeY), take(f.sizeZ), take(f.rx), take(f.rz), take(f.seed);
  take(f.valleyCenter), take(f.valleyHalfWidth), take(f.slopeWidth), take(f.hillScale);
  // The name is plain text, so the limits are checked again here: two samples each way, because
  // Heights divides by rx - 1 and rz - 1, and the caps before it allocates the grid.
  return ok && p == end && f.rx >= 2 && f.rz >= 2 && f.rx <= Terrain::kMaxResolution &&
         f.rz <= Terrain::kMaxResolution && int64_t{f.rx} * f.rz <= Terrain::kMaxSamples;
}

std::vector<float> Heights(const Fields& f) {
  const int rx = f.rx, rz = f.rz;
  const float stepX = f.sizeX / static_cast<float>(rx - 1), stepZ = f.sizeZ / static_cast<float>(rz - 1);
  const float fine = f.hillScale * 0.35f;
  // The valley's rise depends on x alone; the noise of each scale is sampled on the grid.
  std::vector<float> rise(static_cast<size_t>(rx)), hillX, bumpX, hillZ, bumpZ;
  for (int x = 0; x < rx; ++x) {
    const float lx = static_cast<float>(x) * stepX;
    const float d = std::abs(lx - f.valleyCenter) - f.valleyHalfWidth;
    // With the default fields column 24 lies at 24 * 12.5 = 300, so d = |300 - 200| - 60 = 40, r =
    // 40 / 80 = 0.5 and the smoothed rise is 0.5. On the valley floor d is not positive and the
    // rise is 0. The lower limit of 1 keeps a zero slopeWidth out of the division.
    float r = Mathf::Clamp01(d / std::max(1.0f, f.slopeWidth));
    rise[static_cast<size_t>(x)] = r * r * (3 - 2 * r);
    hillX.push_back(lx / f.hillScale);
    bumpX.push_back(lx / fine);
  }
  for (int z = 0; z < rz; ++z) {
    const float lz = static_cast<float>(z) * stepZ;
    hillZ.push_back(lz / f.hillScale);
    bumpZ.push_back(lz / fine);
  }
  // The seed's neighbour, wrapping as the hash does.
  const int bumpSeed = static_cast<int>(static_cast<uint32_t>(f.seed) + 7u);
  const GridNoise hills(f.seed, hillX, hillZ), bumps(bumpSeed, bumpX, bumpZ);
  std::vector<float> heights(static_cast<size_t>(rx) * static_cast<size_t>(rz), 0);
  for (int z = 0; z < rz; ++z) {
    for (int x = 0; x < rx; ++x) {
      const size_t i = static_cast<size_t>(x), j = static_cast<size_t>(z);
      const float n = 0.65f * hills(i, j) + 0.35f * bumps(i, j);
      // The weights of n add up to 1, so n stays in 0..1 and ground at full rise lies between 0.35
      // and 1. Column 24 with n = 0.5 gets 0.5 * 0.675 = 0.3375, which is 20.25 units once
      // multiplied by a size.y of 60.
      heights[j * static_cast<size_t>(rx) + i] = Mathf::Clamp01(rise[i] * (0.35f + 0.65f * n));
    }
  }
  return heights;
}

std::shared_ptr<Mesh> MakeMesh(const detail::TerrainShape& shape) {
  const int rx = shape.rx, rz = shape.rz;
  const Vector3& size = shape.size;
  const float stepX = size.x / static_cast<float>(rx - 1), stepZ = size.z / static_cast<float>(rz - 1);
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices.reserve(shape.heights.size());
  for (int z = 0; z < rz; ++z)
    for (int x = 0; x < rx; ++x) {
      mesh->vertices.push_back(Vector3(static_cast<float>(x) * stepX,
                                       shape.heights[static_cast<size_t>(z * rx + x)] * size.y,
                                       static_cast<float>(z) * stepZ));
      // One step of uv covers 20 world units whatever the resolution, so a texture keeps its scale
      // on a finer grid.
      mesh->uv.push_back(Vector2(static_cast<float>(x) * stepX / 20.0f, static_cast<float>(z) * stepZ / 20.0f));
    }
  std::vector<int> tris;
  tris.reserve(static_cast<size_t>((rx - 1) * (rz - 1) * 6));
  for (int z = 0; z + 1 < rz; ++z)
    for (int x = 0; x + 1 < rx; ++x) {
      int bl = z * rx + x, tl = (z + 1) * rx + x, tr = tl + 1, br = bl + 1;
      // This order makes the cross product of each triangle's edges point up. With 33 samples
      // across, the first cell is 0, 33, 34 and 0, 34, 1.
      tris.insert(tris.end(), {bl, tl, tr, bl, tr, br});
    }
  mesh->SetTriangles(std::move(tris));
  mesh->RecalculateNormals();
  mesh->RecalculateTangents();
  return mesh;
}

}  // namespace

ENGINE_REGISTRATION(TerrainShapeAssets) {
  Assets::RegisterKind(detail::TerrainShape::kAssetKind,
                       [](const std::string& name, const nlohmann::json* recipe) -> std::shared_ptr<Asset> {
                         Fields f;
                         // The name alone decides the shape, so a recipe is refused.
                         if (recipe || !Parse(name, f))
                           throw AssetError("terrains are made by a Terrain, named by its fields");
                         auto shape = std::make_shared<detail::TerrainShape>();
                         shape->size = Vector3(f.sizeX, f.sizeY, f.sizeZ);
                         shape->rx = f.rx;
                         shape->rz = f.rz;
                         shape->heights = Heights(f);
                         return shape;
                       });
}

void Terrain::Build() {
  // Counted in 64 bits because the resolutions are not yet checked and their product could
  // overflow an int. Both caps matter: 4097 by 1024 passes the first but makes 4195328 samples,
  // above 4194304. A throw here leaves the previous shape in place.
  const int64_t samples = int64_t{std::max(2, resolutionX)} * std::max(2, resolutionZ);
  if (resolutionX > kMaxResolution || resolutionZ > kMaxResolution || samples > kMaxSamples)
    throw AssetError("Terrain of '" + gameObject()->name + "': resolutionX " + std::to_string(resolutionX) +
                     " by resolutionZ " + std::to_string(resolutionZ) + " is too fine: each may be at most " +
                     std::to_string(kMaxResolution) + " and together at most " + std::to_string(kMaxSamples) +
                     " samples");
  const Fields f{size.x,       size.y,          size.z,     std::max(2, resolutionX), std::max(2, resolutionZ), seed,
                 valleyCenter, valleyHalfWidth, slopeWidth, hillScale};
  shape_ = Assets::Get<detail::TerrainShape>(NameOf(f));
  // The collider gets the resolution the shape was made with, where a field below 2 has become 2.
  if (auto* c = GetComponent<TerrainCollider>()) c->SetHeights(shape_->rx, shape_->rz, shape_->heights, size);
}

const std::vector<float>& Terrain::heights() const {
  static const std::vector<float> none;
  return shape_ ? shape_->heights : none;
}

const std::shared_ptr<Mesh>& Terrain::mesh() const {
  static const std::shared_ptr<Mesh> none;
  if (!shape_) return none;
  // Const covers the pointer, not the shape it points to, so the mesh is stored in the shape and
  // the next terrain holding it finds it made.
  if (!shape_->mesh) shape_->mesh = MakeMesh(*shape_);
  return shape_->mesh;
}

float Terrain::SampleHeight(const Vector3& p) const {
  const Vector3 corner = transform()->position();
  if (!shape_ || heights().empty()) return corner.y;
  // The grid the heights were made on, which the fields may since have left.
  const int rx = shape_->rx, rz = shape_->rz;
  float fx = (p.x - corner.x) / size.x * static_cast<float>(rx - 1);
  float fz = (p.z - corner.z) / size.z * static_cast<float>(rz - 1);
  // Negated so that a NaN, as from 0 / 0 when a size is zero, also ends here and is never cast to
  // an index.
  if (!(fx >= 0 && fz >= 0 && fx <= static_cast<float>(rx - 1) && fz <= static_cast<float>(rz - 1))) return corner.y;
  // A point on the far edge belongs to the last cell: with 33 samples fx = 32 gives ix = 31 and tx
  // = 1, so ix + 1 stays in the grid.
  int ix = std::min(static_cast<int>(fx), rx - 2), iz = std::min(static_cast<int>(fz), rz - 2);
  float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
  auto h = [&](int x, int z) { return heights()[static_cast<size_t>(z) * static_cast<size_t>(rx) + static_cast<size_t>(x)]; };
  float v = Mathf::Lerp(Mathf::Lerp(h(ix, iz), h(ix + 1, iz), tx), Mathf::Lerp(h(ix, iz + 1), h(ix + 1, iz + 1), tx), tz);
  return corner.y + v * size.y;
}

void Terrain::OnComponentEnable() {
  auto& all = EngineContext::Current<ComponentList<Terrain>>().items;
  // The index is remembered so that disabling needs no search.
  slot_ = all.size();
  all.push_back(this);
}

void Terrain::OnComponentDisable() {
  auto& all = EngineContext::Current<ComponentList<Terrain>>().items;
  // The last terrain moves into the freed place and learns its new slot, so removal is constant
  // time but changes the order of all(). The test skips a terrain that is not in this list at its
  // slot.
  if (slot_ < all.size() && all[slot_] == this) {
    all[slot_] = all.back();
    all[slot_]->slot_ = slot_;
    all.pop_back();
  }
}

}  // namespace engine
