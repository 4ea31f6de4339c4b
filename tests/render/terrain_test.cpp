/*
 * Rebuilds one terrain with extreme field values and expects either heights from 0 to 1 or an
 * AssetError that names the terrain and its resolution. The same component serves throughout, so
 * the sampling checks use the heights of the last good build and the refused grids come last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/terrain.h"
#include "engine/io/assets.h"

namespace {

using engine::Terrain;
using engine::Vector3;

TEST(Terrain, AnyFieldValueGivesHeightsOrAClearError) {
  engine::Engine eng;
  Terrain* t = engine::GameObject::Create("Hills")->AddComponent<Terrain>();
  struct Case {
    int seed;
    float hillScale;
  };
  for (Case c : {Case{std::numeric_limits<int>::max(), 120}, Case{std::numeric_limits<int>::min(), 1e-30f},
                 Case{7, std::numeric_limits<float>::infinity()}}) {
    SCOPED_TRACE(c.seed);
    t->seed = c.seed;
    t->hillScale = c.hillScale;
    t->Rebuild();
    ASSERT_EQ(t->heights().size(), 33u * 65u);
    // NaN fails both comparisons, so it is caught here too.
    for (float h : t->heights()) ASSERT_TRUE(h >= 0 && h <= 1) << h;
  }
  // The heights keep the grid they were made on until the next build.
  t->resolutionX = 5000;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Vector3 p : {Vector3(399, 0, 1999), Vector3(nan, 0, 10), Vector3(1e30f, 0, -1e30f)})
    EXPECT_TRUE(std::isfinite(t->SampleHeight(p)));

  struct Fine {
    int x, z;
  };
  // In 32 bits, 65536 x 65537 wraps to 65536 and 2147483647 x 2 to -2; 4097 x 4097 fits and is
  // still refused.
  for (Fine f : {Fine{65536, 65537}, Fine{2147483647, 2}, Fine{4097, 4097}}) {
    SCOPED_TRACE(std::to_string(f.x) + " x " + std::to_string(f.z));
    t->resolutionX = f.x;
    t->resolutionZ = f.z;
    try {
      t->Rebuild();
      ADD_FAILURE() << "built";
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("Terrain of 'Hills': resolutionX " + std::to_string(f.x)), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
