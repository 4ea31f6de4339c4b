#pragma once
// Material: a shader and the values of its properties. Asset kind "material", from JSON:
//
//   {"shader": "lit", "keywords": ["TINT"],
//    "properties": {"_Color": [1, 0.5, 0.2], "_MainTex": {"asset": "texture/floor_checker"},
//                   "_MainTex_ST": [4, 4, 0, 0], "_Gloss": 0.3}}
//
// A number is a float, 3 numbers a colour (alpha 1), 4 a vector or colour, 16 a matrix (by
// columns), {"asset": ...} a texture. Materials live in *.assets.json under "material" or in
// assets/materials/NAME.json.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/render/shader.h"
#include "engine/io/asset.h"

namespace engine {

class Texture;
class GlDevice;
struct GlProgram;

class Material : public Asset {
 public:
  static constexpr const char* kAssetKind = "material";
  const char* kind() const override { return kAssetKind; }

  explicit Material(std::shared_ptr<Shader> shader);
  // A copy with the same shader, values and keywords.
  static std::shared_ptr<Material> Copy(const Material& other);
  // Throws AssetError with the place of the bad value.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& doc);

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void setShader(std::shared_ptr<Shader> s);

  void SetFloat(std::string_view name, float v);
  void SetColor(std::string_view name, const Color& c);
  void SetVector(std::string_view name, const Vector4& v);
  void SetMatrix(std::string_view name, const Matrix4x4& m);
  // The material keeps a shared texture alive; a plain pointer must outlive its use.
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
  void SetTexture(std::string_view name, Texture* t);
  float GetFloat(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const;
  // Whether the material can take a property: it holds a value for it, or its shader, with the
  // material's keywords, reads it.
  bool TakesProperty(const std::string& name) const;
  // A #tag of the shader (of its fallbacks too, when asked), or the default.
  std::string GetTag(std::string_view tag, bool searchFallbacks, std::string_view defaultValue = {}) const;

  Color color() const { return GetColor("_Color"); }
  void setColor(const Color& c) { SetColor("_Color", c); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void setMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
  void setMainTextureScale(const Vector2& s);
  void setMainTextureOffset(const Vector2& o);

  void EnableKeyword(const std::string& k);
  void DisableKeyword(const std::string& k);
  const std::vector<std::string>& keywords() const { return keywords_; }

  int passCount() const;
  int renderQueue() const;
  int renderQueueOverride = -1;  // -1: the shader's queue
  // Makes a pass current for Graphics::DrawMeshNow and GL immediate drawing; false when it
  // cannot draw (no GL, a bad pass or a shader that does not compile).
  bool SetPass(int pass);

  // Sends the values to a program of this material's shader, which must be in use; each
  // texture goes to its sampler's unit, and samplers left unset read white.
  void Apply(GlDevice& device, GlProgram& program) const;
  uint32_t version() const { return version_; }

  // Textures every material sees, e.g. _CameraDepthTexture.
  static void SetGlobalTexture(const std::string& name, Texture* t);
  static Texture* GetGlobalTexture(std::string_view name);  // null when none is set
  // Saves every global; the matching pop puts them back as they were (a nested camera render).
  static void PushGlobals();
  static void PopGlobals();
  // Clears every global that names this texture, which is about to go.
  static void ForgetGlobalTexture(const Texture* t);
  static void SetGlobalVector(const std::string& name, const Vector4& v);

 private:
  enum class Kind { Float, Vector, Matrix, Texture };
  struct Property {
    std::string name;
    Kind kind;
    float v[16] = {};
    Texture* texture = nullptr;
    std::shared_ptr<Texture> held;
  };
  Property& Slot(std::string_view name, Kind kind);
  const Property* Find(std::string_view name) const;

  // Where each value goes in the program last applied to, so a draw looks up no names. Rebuilt
  // when the program, this material's set of properties or the set of globals changes.
  struct Binding {
    struct Value {
      int prop, location;
      float sent[16];  // what the program holds there, when it last took this material's values
    };
    struct Sampler {
      int unit;
      int prop;                     // -1: a global, or white when there is none
      Texture* const* global;       // the global's slot; it stays put once made
      int stLocation;               // NAME_ST to default to no scale and offset, or -1
    };
    struct Global {
      int location;
      const Vector4* value;
      Vector4 sent;
    };
    uint64_t program = 0;
    uint32_t layout = 0, globalsLayout = 0;
    std::vector<Value> values;
    std::vector<Sampler> samplers;
    std::vector<Global> globals;
  };
  void Bind(GlProgram& program) const;

  std::shared_ptr<Shader> shader_;
  std::vector<Property> props_;
  std::vector<std::string> keywords_;
  uint32_t version_ = 0;
  uint32_t layout_ = 1;  // moves when a property is added or changes kind
  mutable Binding binding_;
};

}  // namespace engine
