// Shader files and material recipes read on the CPU: passes, states, keywords, LOD fallback,
// and errors that name their place. Compiling needs the GL context of the render tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/texture2d.h"
#include "engine/io/assets.h"
#include "engine/scene/builtin_assets.h"
#include "render/render_support.h"

namespace engine {
namespace {

// Starts from an asset registry that holds just the repository's assets folder. Clearing comes
// before adding, or the new folder would be dropped with the old ones. The tests that call this
// create an Engine first.
void UseShippedAssets() {
  RegisterBuiltinAssetKinds();
  Assets::Clear();
  Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
}

// The directives before the first #pass belong to the whole shader, those after it to their pass.
// The second pass sets nothing but its depth test, so it shows whether states leak from one pass
// into the next.
constexpr const char* kTwoPasses = R"(// two passes
#lod 300
#fallback unlit_color
#queue transparent
#keywords FOG TINT
#common
uniform vec4 _Color;
#pass
#blend additive
#zwrite off
#cull off
#vertex
in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
#fragment
out vec4 fragColor;
void main() { fragColor = _Color; }
#pass
#ztest always
#vertex
in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

TEST(Shader, ReadsPassesStatesAndKeywords) {
  auto s = Shader::Parse(kTwoPasses, "two.glsl");
  ASSERT_EQ(s->passCount(), 2);
  EXPECT_EQ(s->pass(0).blend, BlendMode::Additive);
  EXPECT_FALSE(s->pass(0).zwrite);
  EXPECT_EQ(s->pass(0).cull, CullMode::Off);
  // The second pass names no blend mode: it gets Off, not the additive blend of the pass before
  // it.
  EXPECT_EQ(s->pass(1).blend, BlendMode::Off);
  EXPECT_EQ(s->pass(1).ztest, DepthTest::Always);
  EXPECT_EQ(s->renderQueue(), RenderQueue::Transparent);
  EXPECT_EQ(s->lod(), 300);
  EXPECT_EQ(s->keywords(), (std::vector<std::string>{"FOG", "TINT"}));
  // A keyword's bit follows its place in the #keywords line: FOG is bit 0 (value 1) and TINT is
  // bit 1 (value 2).
  EXPECT_EQ(s->KeywordMask({"TINT"}), 2u);
  // A keyword enabled globally counts even when the caller passes none, hence mask 1. It is static
  // state, so it is disabled again before the next check.
  Shader::EnableKeyword("FOG");
  EXPECT_EQ(s->KeywordMask({}), 1u);
  Shader::DisableKeyword("FOG");
  // A keyword the shader does not declare adds no bit.
  EXPECT_EQ(s->KeywordMask({"OTHER"}), 0u);
}

TEST(Shader, BadFilesNameTheLine) {
  struct Case {
    const char* text;
    const char* where;
  };
  // The first three texts fail at a known line, so "#blend sometimes" on the second line must
  // report bad.glsl:2. The last two lack something as a whole, and the message says what is
  // missing.
  const Case cases[] = {{"#pass\n#blend sometimes\n", "bad.glsl:2"},
                        {"#blend alpha\n", "bad.glsl:1"},
                        {"#lod high\n", "bad.glsl:1"},
                        {"// nothing\n", "no #pass"},
                        {"#pass\n#vertex\nvoid main() {}\n", "needs a #vertex and a #fragment"}};
  for (const Case& c : cases) {
    try {
      Shader::Parse(c.text, "bad.glsl");
      // Reached only when Parse() did not throw. ADD_FAILURE records the failure without leaving
      // the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

TEST(Shader, IncludesAreReadInPlaceAndTheirErrorsNameBothFiles) {
  Engine eng;  // the assets are an engine's
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("shader_includes_" + std::to_string(::getpid()));
  fs::create_directories(dir / "shaders" / "include");
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / "shaders" / "include" / name) << text;
  };
  // This include carries a state directive as well as a whole vertex stage, so reading it in place
  // has to affect both the pass and its source text.
  write("stage.glsl", "#cull off\n#vertex\nin vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n");
  write("loop_a.glsl", "// a\n#include loop_b\n");
  write("loop_b.glsl", "#include loop_a\n");
  write("broken.glsl", "\n#blend sometimes\n");
  // Only the temporary folder is registered, so an include can be found nowhere else.
  Assets::Clear();
  Assets::AddFolder(dir.string());

  auto s = Shader::Parse("#pass\n#include stage\n#fragment\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n",
                         "uses.glsl");
  ASSERT_EQ(s->passCount(), 1);
  EXPECT_EQ(s->pass(0).cull, CullMode::Off);  // the included directive applies to the pass
  EXPECT_NE(s->pass(0).vertex.find("gl_Position"), std::string::npos);
  EXPECT_NE(s->pass(0).fragment.find("fragColor = vec4(1.0)"), std::string::npos);
  // The #fragment line after the include ends the vertex stage that the include opened; text after
  // it must not land in the vertex source.
  EXPECT_EQ(s->pass(0).vertex.find("fragColor"), std::string::npos);

  struct Case {
    const char* text;
    std::vector<const char*> said;
  };
  const Case cases[] = {
      {"#pass\n#include missing\n", {"uses.glsl:2", "missing.glsl cannot be read"}},
      {"#include ../stage\n", {"uses.glsl:1", "takes a name"}},
      {"#include loop_a\n", {"loop_a.glsl", "includes itself", "included from", "uses.glsl:1"}},
      {"#pass\n#include broken\n", {"broken.glsl:2 (included from uses.glsl:2)", "#blend takes one of"}},
  };
  for (const Case& c : cases) {
    try {
      Shader::Parse(c.text, "uses.glsl");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const AssetError& e) {
      // The parts are looked for one by one, so their order in the message is not checked.
      for (const char* part : c.said) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }
  Assets::Clear();
  fs::remove_all(dir);
}

TEST(Shader, TagsAreReadThroughMaterialsAndTheirFallbacks) {
  Engine eng;  // the assets are an engine's
  UseShippedAssets();
  auto tagged = Shader::Parse("#tag WaterMode Refractive\n#fallback unlit_color\n" + std::string(kTwoPasses), "t.glsl");
  auto plain = Shader::Parse(kTwoPasses, "p.glsl");  // falls back to unlit_color, which has no tags
  Material a(tagged), b(plain);
  // The second argument says whether fallbacks are searched as well. Here the shader has the tag
  // itself, so false is enough.
  EXPECT_EQ(a.GetTag("WaterMode", false), "Refractive");
  // Neither the shader nor its fallback has the tag, so the default given by the caller comes
  // back; without one, as in the next check, the result is empty.
  EXPECT_EQ(b.GetTag("WaterMode", true, "Simple"), "Simple");
  EXPECT_EQ(a.GetTag("Other", true), "");
  try {
    Shader::Parse("#tag OnlyAName\n", "t.glsl");
    ADD_FAILURE() << "a tag without a value was accepted";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("t.glsl:1"), std::string::npos) << e.what();
  }
  Assets::Clear();
}

TEST(Shader, AboveTheLodLimitTheFallbackDraws) {
  Engine eng;  // the assets are an engine's
  UseShippedAssets();
  auto lit = Assets::Get<Shader>("lit");  // lod 200, falls back to unlit_texture
  EXPECT_EQ(lit->Effective(), lit.get());
  // lit has lod 200, which is above 150, so the search moves on to its fallback.
  lit->maximumLOD = 150;
  EXPECT_EQ(lit->Effective()->name, "unlit_texture");
  // The shader's own limit is lifted first, so the next result depends on the global limit alone.
  lit->maximumLOD = 1000;
  Shader::setGlobalMaximumLOD(50);  // below every shader: nothing qualifies
  EXPECT_EQ(lit->Effective(), nullptr);
  // The global limit is static and would outlive this test, so it is put back.
  Shader::setGlobalMaximumLOD(1000);
  Assets::Clear();
}

TEST(Material, LoadsEveryKindOfProperty) {
  Engine eng;  // the assets are an engine's
  UseShippedAssets();
  // The number of elements matters: three numbers for _Color get an alpha of 1, four make a
  // vector, and sixteen make a matrix stored column by column. Elements 12 to 14 of _M are
  // therefore its translation, 5, 6, 7.
  auto m = Material::FromJson(nlohmann::json::parse(R"({
      "shader": "lit", "keywords": ["SPECULAR"], "renderQueue": 2500,
      "properties": {"_Color": [1, 0.5, 0], "_Tint": [0.1, 0.2, 0.3, 0.4], "_Gloss": 0.25,
                     "_MainTex": {"asset": "texture/floor_checker"},
                     "_M": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1]}})"));
  EXPECT_EQ(m->shader()->name, "lit");
  EXPECT_EQ(m->color(), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(m->GetVector("_Tint"), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Gloss"), 0.25f);
  ASSERT_NE(m->mainTexture(), nullptr);
  // The asset is asked for as "texture/floor_checker", but its name is just the last part.
  EXPECT_EQ(m->mainTexture()->name, "floor_checker");
  EXPECT_EQ(m->GetMatrix("_M").GetPosition(), Vector3(5, 6, 7));
  EXPECT_EQ(m->keywords(), std::vector<std::string>{"SPECULAR"});
  EXPECT_EQ(m->renderQueue(), 2500);
  EXPECT_EQ(m->passCount(), 1);
  auto copy = Material::Copy(*m);
  copy->SetFloat("_Gloss", 1);
  EXPECT_FLOAT_EQ(m->GetFloat("_Gloss"), 0.25f);  // copies do not share values
  Assets::Clear();
}

TEST(Material, BadRecipesNameTheirPlace) {
  Engine eng;  // the assets are an engine's
  UseShippedAssets();
  struct Case {
    const char* doc;
    const char* where;
  };
  // All of these are valid JSON; the error has to point at the offending key by its path. A
  // missing shader is reported at /shader, where it would have stood. The others are an unknown
  // shader, a colour of two numbers, a mesh given as a texture and a key that recipes do not have.
  const Case cases[] = {{R"({"properties": {}})", "/shader"},
                        {R"({"shader": "nope"})", "/shader"},
                        {R"({"shader": "lit", "properties": {"_Color": [1, 2]}})", "/properties/_Color"},
                        {R"({"shader": "lit", "properties": {"_MainTex": {"asset": "mesh/orb"}}})", "/properties/_MainTex"},
                        {R"({"shader": "lit", "colour": 1})", "/colour"}};
  for (const Case& c : cases) {
    try {
      Material::FromJson(nlohmann::json::parse(c.doc));
      ADD_FAILURE() << "accepted: " << c.doc;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
  Assets::Clear();
}

using ShaderCompile = testing_render::GlTest;

// Needs the GL context of the fixture, since the programs are really built here.
TEST_F(ShaderCompile, EveryShippedShaderAndVariantCompiles) {
  for (const char* name : {"unlit_color", "unlit_texture", "lit", "particles", "gui", "skybox", "screen_image",
                           "blit", "invert"}) {
    auto s = Assets::Get<Shader>(name);
    EXPECT_TRUE(s->isSupported()) << name;
    // Runs through every non-empty combination of keywords: two keywords give masks 1, 2 and 3,
    // and a shader without keywords skips the loop because 1 << 0 is already 1.
    for (uint32_t mask = 1; mask < (1u << s->keywords().size()); ++mask)
      for (int p = 0; p < s->passCount(); ++p) EXPECT_NE(s->Program(p, mask), nullptr) << name << " " << mask;
    if (s->instancing()) {
      EXPECT_NE(s->Program(0, Shader::kInstancedVariant), nullptr) << name;
    }
  }
  // Parsing does not look inside the GLSL, so the undeclared name gets through here and shows only
  // when the shader is compiled.
  auto broken = Shader::Parse("#pass\n#vertex\nvoid main() { nope; }\n#fragment\nvoid main() {}\n", "broken.glsl");
  // The compile error is expected, so it is kept out of the test's output.
  Log::SetEcho(false);
  EXPECT_FALSE(broken->isSupported());
  Log::SetEcho(true);
}


// The three main terms each supply one channel: _A is the material's red, _G the global green, and
// _C is never set and must read white for blue. Together they make a white pixel; a sampler
// reading the wrong texture leaves a channel dark. The 0.001 share of _B keeps that sampler in use
// and adds at most about a quarter of a step out of 255, inside the tolerance of 2.
TEST_F(ShaderCompile, EachSamplerReadsItsOwnTextureTheGlobalOrWhite) {
  // _B is a target not yet made: making it while the material is applied must not take the
  // unit of a texture bound before it.
  auto shader = Shader::Parse(
      "#pass\n#include fullscreen\n#fragment\nuniform sampler2D _A, _B, _C, _G;\nin vec2 vUV;\n"
      "out vec4 fragColor;\nvoid main() {\n"
      "  fragColor = vec4(texture(_A, vUV).r, texture(_G, vUV).g, texture(_C, vUV).b, 1.0) + 0.001 * texture(_B, vUV);\n}\n",
      "samplers.glsl");
  Texture2D red(1, 1), green(1, 1);
  red.SetPixel(0, 0, Color(1, 0, 0));
  red.Apply();
  green.SetPixel(0, 0, Color(0, 1, 0));
  green.Apply();
  RenderTexture later(kSize, kSize, 0), target(kSize, kSize, 0);
  Material m(shader);
  m.SetTexture("_A", &red);
  m.SetTexture("_B", &later);
  Material::SetGlobalTexture("_G", &green);
  Graphics::Blit(&red, &target, &m);
  // green is a local variable, so the global entry that points to it must be gone before it is
  // destroyed.
  Material::ForgetGlobalTexture(&green);
  const std::vector<Color32> px = target.ReadPixels();
  EXPECT_TRUE(testing_render::Near(px[0], Color32(255, 255, 255), 2)) << int(px[0].r) << " " << int(px[0].g) << " " << int(px[0].b);
  // A global that went reads white too; a material's own texture hides a global of its name.
  Material::SetGlobalTexture("_A", &green);
  Graphics::Blit(&red, &target, &m);
  Material::ForgetGlobalTexture(&green);
  // If the global green had won over the material's own red, the red channel would be 0 instead of
  // 255. The green channel now comes from the white that stands in for the forgotten _G.
  EXPECT_TRUE(testing_render::Near(target.ReadPixels()[0], Color32(255, 255, 255), 2));
}

}  // namespace
}  // namespace engine
