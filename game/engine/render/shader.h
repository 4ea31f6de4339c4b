#pragma once
// Shader: a GLSL asset (assets/shaders/NAME.glsl) of numbered passes, each with its render
// state and a vertex and a fragment stage. Keywords named by `#keywords` are compiled as
// variants on first use. The file format:
//
//   // comment lines and GLSL before the first directive are ignored
//   #lod 200                 level of detail; above maximumLOD the fallback draws instead
//   #fallback unlit_color
//   #tag NAME VALUE          a named text for scripts to read (Material::GetTag)
//   #queue opaque|transparent|overlay
//   #keywords TINT FOG       each may be on or off per material or globally
//   #instancing              the vertex stage also builds with INSTANCED defined, reading the
//                            model matrix from the aInstanceModel attribute instead of uModel
//   #common                  GLSL shared by every stage of every pass
//   #pass                    passes count from 0
//   #blend off|alpha|additive|premultiplied|multiply
//   #zwrite on|off   #ztest less|lequal|always|greater   #cull back|front|off
//   #vertex   ...   #fragment   ...
//   #include NAME            reads shaders/include/NAME.glsl in its place: GLSL and directives
//                            alike, so a file can hold a whole stage (include/fullscreen.glsl
//                            is the vertex stage and state of every full-screen pass)
//
// Vertex inputs are bound by name: aPosition, aNormal, aTangent, aUV, aUV2, aColor.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset.h"

namespace engine {

enum class BlendMode { Off, Alpha, Additive, Premultiplied, Multiply };
enum class DepthTest { Less, LessEqual, Always, Greater };
enum class CullMode { Back, Front, Off };
enum class RenderQueue { Opaque = 2000, Transparent = 3000, Overlay = 4000 };

struct ShaderPass {
  BlendMode blend = BlendMode::Off;
  bool zwrite = true;
  DepthTest ztest = DepthTest::LessEqual;
  CullMode cull = CullMode::Back;
  std::string vertex, fragment;
};

struct GlProgram;  // a compiled variant, owned by the shader

class Shader : public Asset {
 public:
  static constexpr const char* kAssetKind = "shader";
  const char* kind() const override { return kAssetKind; }
  ~Shader() override;

  // Throws AssetError naming the line of a bad directive.
  static std::shared_ptr<Shader> Parse(const std::string& text, const std::string& path);
  // "shader/NAME" from the asset folder; null (with a logged error) when missing or bad.
  static std::shared_ptr<Shader> Find(std::string_view name);

  int passCount() const { return static_cast<int>(passes_.size()); }
  const ShaderPass& pass(int i) const { return passes_[static_cast<size_t>(i)]; }
  const std::vector<std::string>& keywords() const { return keywords_; }
  int lod() const { return lod_; }
  const std::string& fallback() const { return fallback_; }
  // The value of a #tag, or empty when the shader has none by that name.
  std::string GetTag(std::string_view tag) const;
  RenderQueue renderQueue() const { return queue_; }
  bool instancing() const { return instancing_; }
  static constexpr uint32_t kInstancedVariant = 1u << 31;  // added to a keyword mask
  int shaderId() const { return id_; }

  // Compiles every pass of the plain variant: false without a GL context or on errors.
  bool isSupported() const;
  int maximumLOD = 1000;
  // The highest lod any shader of the current engine may have to draw.
  static int globalMaximumLOD();
  static void setGlobalMaximumLOD(int lod);
  // The shader that draws in this one's place: itself, or its fallback when its lod is above
  // the limits (null when nothing qualifies).
  const Shader* Effective() const;

  // Global keywords, on for every material whose shader declares them.
  static void EnableKeyword(const std::string& keyword);
  static void DisableKeyword(const std::string& keyword);
  static bool IsKeywordEnabled(const std::string& keyword);
  // Bit i set: keyword i of this shader is on, from the global set and a material's own.
  uint32_t KeywordMask(const std::vector<std::string>& materialKeywords) const;

  // The GL program of a pass in a variant; null when it does not compile (logged once).
  GlProgram* Program(int pass, uint32_t keywordMask) const;
  // The driver's message of the last variant that failed to build, with file and line.
  const std::string& lastError() const { return lastError_; }
  // Takes the passes and settings of another parse (a saved edit of its file) with the programs
  // built from it, keeping this object, its name and id, so every material draws with the new one.
  void Replace(Shader&& fresh);

 private:
  std::vector<ShaderPass> passes_;
  std::string common_;
  std::vector<std::string> keywords_;
  int lod_ = 100;
  std::string fallback_;
  std::vector<std::pair<std::string, std::string>> tags_;
  RenderQueue queue_ = RenderQueue::Opaque;
  bool instancing_ = false;
  int id_ = 0;
  mutable std::map<std::pair<int, uint32_t>, std::unique_ptr<GlProgram>> programs_;
  // The context isSupported last answered for (0: none), and its answer: effects ask every frame.
  mutable int supportedIn_ = 0;
  mutable bool supported_ = false;
  std::vector<std::string> files_;  // the files of the source, by their #line number
  mutable std::string lastError_;
  // A driver's message with each line's source number put back as the file it stands for.
  std::string Place(const std::string& log) const;
};

}  // namespace engine
