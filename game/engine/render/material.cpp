/*
 * Stores a material's property values, reads them from JSON and sends them to a shader program as
 * uniforms and texture units. The setters write through Slot, which moves a layout counter only
 * when a name is new or changes kind, so a plain change of value does not make the cached
 * locations stale. Apply compares that counter, the globals' counter and the program's serial with
 * its cached binding, has Bind resolve the names again when one differs, then uploads what the
 * program does not hold yet. Globals shared by every material fill in the names a material has no
 * value for, and PushGlobals and PopGlobals bracket temporary changes to them.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include "engine/core/registration.h"
#include "engine/core/log.h"
#include "engine/render/gl_device.h"
#include "engine/render/texture.h"
#include "engine/io/assets.h"
#include "engine/io/json_file.h"

namespace engine {

namespace {

using nlohmann::json;

// Bindings keep pointers to the mapped values, which works because std::map nodes do not move when
// other names are inserted or erased. Replacing a value in place needs no new binding; adding or
// erasing a name must move `layout`.
struct Globals {
  std::map<std::string, Texture*, std::less<>> textures;
  std::map<std::string, Vector4, std::less<>> vectors;
  uint32_t layout = 1;  // moves when a name is added or taken away
  struct Saved {
    std::map<std::string, Texture*, std::less<>> textures;
    std::map<std::string, Vector4, std::less<>> vectors;
  };
  std::vector<Saved> saved;  // PushGlobals' stack
};
// Built on first use, so it can be called during static initialisation of other files.
Globals& globals() {
  static Globals g;
  return g;
}

}  // namespace

ENGINE_REGISTRATION(MaterialAssets) {
  Assets::RegisterJsonKind("material", "materials", [](const json& doc) -> std::shared_ptr<Asset> { return Material::FromJson(doc); });
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
  // Shaders tint by _Color: white leaves them as drawn.
  SetColor("_Color", Color::white());
}

// The constructor's default _Color is overwritten along with the rest of props_. Held textures
// become shared between both materials, plain pointers are copied as they are, and the cached
// binding is left out, so the copy resolves its own on its first Apply.
std::shared_ptr<Material> Material::Copy(const Material& o) {
  auto m = std::make_shared<Material>(o.shader_);
  m->props_ = o.props_;
  m->keywords_ = o.keywords_;
  m->renderQueueOverride = o.renderQueueOverride;
  m->name = o.name;
  return m;
}

// Only "shader" is required. Errors carry the path of the bad member, such as
// "/properties/_Gloss", and a throw anywhere discards the half-filled material.
std::shared_ptr<Material> Material::FromJson(const json& doc) {
  if (!doc.is_object()) throw AssetError("expected an object with a shader and properties");
  auto s = doc.find("shader");
  if (s == doc.end() || !s->is_string()) throw AssetError("/shader: expected a shader name");
  std::shared_ptr<Shader> shader;
  try {
    shader = Assets::Get<Shader>(s->get<std::string>());
  } catch (const AssetError& e) {
    throw AssetError(std::string("/shader: ") + e.what());
  }
  auto m = std::make_shared<Material>(shader);
  for (auto& [key, v] : doc.items()) {
    if (key == "shader") continue;
    if (key == "keywords") {
      if (!v.is_array()) throw AssetError("/keywords: expected a list of names");
      for (auto& k : v) {
        if (!k.is_string()) throw AssetError("/keywords: expected a list of names");
        m->EnableKeyword(k.get<std::string>());
      }
    } else if (key == "renderQueue") {
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 100000)
        throw AssetError("/renderQueue: expected a whole number from 0 to 100000");
      m->renderQueueOverride = v.get<int>();
    } else if (key == "properties") {
      if (!v.is_object()) throw AssetError("/properties: expected an object");
      for (auto& [pname, pv] : v.items()) {
        std::string at = "/properties/" + pname;
        // JSON numbers are doubles, so the range is checked before narrowing: 1e39 is refused here
        // and ends in the error at the bottom of the chain.
        auto isFloat = [](const json& x) {
          return x.is_number() && std::fabs(x.get<double>()) <= std::numeric_limits<float>::max();
        };
        if (pv.is_number() && isFloat(pv)) {
          m->SetFloat(pname, pv.get<float>());
        } else if (pv.is_object() && pv.contains("asset") && pv["asset"].is_string()) {
          std::shared_ptr<Asset> a;
          try {
            a = Assets::Get(pv["asset"].get<std::string>());
          } catch (const AssetError& e) {
            throw AssetError(at + ": " + e.what());
          }
          // The asset may be of any registered kind, so the cast decides whether it can go to a
          // sampler.
          auto t = std::dynamic_pointer_cast<Texture>(a);
          if (!t) throw AssetError(at + ": '" + pv["asset"].get<std::string>() + "' is not a texture");
          m->SetTexture(pname, t);
        } else if (pv.is_array() && (pv.size() == 3 || pv.size() == 4 || pv.size() == 16) &&
                   std::all_of(pv.begin(), pv.end(), isFloat)) {
          if (pv.size() == 16) {
            Matrix4x4 mm;
            for (int i = 0; i < 16; ++i) mm.e[i] = pv[static_cast<size_t>(i)].get<float>();
            m->SetMatrix(pname, mm);
          } else {
            m->SetVector(pname, Vector4(pv[0].get<float>(), pv[1].get<float>(), pv[2].get<float>(),
                                        pv.size() == 4 ? pv[3].get<float>() : 1.0f));
          }
        } else {
          throw AssetError(at + ": expected a number, 3, 4 or 16 numbers (each within the range of a float), or {\"asset\": \"texture/...\"}");
        }
      }
    } else {
      throw AssetError("/" + key + ": unknown member (shader, keywords, renderQueue, properties)");
    }
  }
  return m;
}

// Leaves layout_ alone: the new shader's program has another serial, and that is what makes Apply
// bind again.
void Material::setShader(std::shared_ptr<Shader> s) {
  shader_ = std::move(s);
  ++version_;
}

// Finds or adds the property and marks the material changed, even if the caller then writes the
// same value. The reference lasts only until the next new name, which may reallocate props_.
// Entries are not removed or reordered, so the indices a binding stores stay right.
Material::Property& Material::Slot(std::string_view name, Kind kind) {
  ++version_;
  for (Property& p : props_)
    if (p.name == name) {
      // A change of kind can move a name between the sampler list and the value list, so the
      // binding must be rebuilt although no name was added.
      if (p.kind != kind) ++layout_;
      p.kind = kind;
      return p;
    }
  ++layout_;
  Property& p = props_.emplace_back();
  p.name = std::string(name);
  p.kind = kind;
  return p;
}

const Material::Property* Material::Find(std::string_view name) const {
  for (const Property& p : props_)
    if (p.name == name) return &p;
  return nullptr;
}

// Writes only the first float. The others keep what an earlier vector or matrix left there, which
// Apply ignores because it uploads by kind.
void Material::SetFloat(std::string_view n, float v) { Slot(n, Kind::Float).v[0] = v; }
void Material::SetColor(std::string_view n, const Color& c) { SetVector(n, Vector4(c.r, c.g, c.b, c.a)); }
void Material::SetVector(std::string_view n, const Vector4& v) {
  Property& p = Slot(n, Kind::Vector);
  p.v[0] = v.x, p.v[1] = v.y, p.v[2] = v.z, p.v[3] = v.w;
}
void Material::SetMatrix(std::string_view n, const Matrix4x4& m) {
  Property& p = Slot(n, Kind::Matrix);
  std::copy(m.e, m.e + 16, p.v);
}
void Material::SetTexture(std::string_view n, std::shared_ptr<Texture> t) {
  Property& p = Slot(n, Kind::Texture);
  // Taken before the move below, which leaves `t` empty.
  p.texture = t.get();
  p.held = std::move(t);
}
void Material::SetTexture(std::string_view n, Texture* t) {
  Property& p = Slot(n, Kind::Texture);
  p.texture = t;
  // Drops any ownership left from an earlier shared texture, so the slot no longer keeps that one
  // alive.
  p.held.reset();
}
float Material::GetFloat(std::string_view n) const {
  const Property* p = Find(n);
  return p ? p->v[0] : 0.0f;
}
Color Material::GetColor(std::string_view n) const {
  Vector4 v = GetVector(n);
  return {v.x, v.y, v.z, v.w};
}
// Does not check the kind: a name first set by SetFloat to 0.3 reads as (0.3, 0, 0, 0). A missing
// name gives zeros.
Vector4 Material::GetVector(std::string_view n) const {
  const Property* p = Find(n);
  return p ? Vector4(p->v[0], p->v[1], p->v[2], p->v[3]) : Vector4(0, 0, 0, 0);
}
Matrix4x4 Material::GetMatrix(std::string_view n) const {
  Matrix4x4 m;
  if (const Property* p = Find(n)) std::copy(p->v, p->v + 16, m.e);
  return m;
}
Texture* Material::GetTexture(std::string_view n) const {
  const Property* p = Find(n);
  // The kind is checked because a name later set to a number still carries its old texture
  // pointer.
  return p && p->kind == Kind::Texture ? p->texture : nullptr;
}
bool Material::HasProperty(std::string_view n) const { return Find(n) != nullptr; }

// Asks only the program of pass 0, so a uniform read solely by a later pass is not found.
bool Material::TakesProperty(const std::string& name) const {
  if (HasProperty(name)) return true;
  if (!shader_) return false;
  GlProgram* program = shader_->Program(0, shader_->KeywordMask(keywords()));
  return program && program->id != 0 && program->Location(name) >= 0;
}

std::string Material::GetTag(std::string_view tag, bool searchFallbacks, std::string_view defaultValue) const {
  const Shader* s = shader_.get();
  // Eight shaders at most are visited, which ends the walk if fallbacks name each other in a
  // circle. An empty tag value counts as absent.
  for (int hops = 0; s && hops < 8; ++hops) {
    std::string v = s->GetTag(tag);
    if (!v.empty()) return v;
    if (!searchFallbacks || s->fallback().empty()) break;
    s = Shader::Find(s->fallback()).get();
  }
  return std::string(defaultValue);
}

// Scale sits in x and y and offset in z and w of one vector, so each setter carries the other half
// over. Scale (4, 4) and then offset (0.5, 0) give (4, 4, 0.5, 0), in either order.
void Material::setMainTextureScale(const Vector2& s) {
  Vector4 st = HasProperty("_MainTex_ST") ? GetVector("_MainTex_ST") : Vector4(1, 1, 0, 0);
  SetVector("_MainTex_ST", Vector4(s.x, s.y, st.z, st.w));
}
void Material::setMainTextureOffset(const Vector2& o) {
  Vector4 st = HasProperty("_MainTex_ST") ? GetVector("_MainTex_ST") : Vector4(1, 1, 0, 0);
  SetVector("_MainTex_ST", Vector4(st.x, st.y, o.x, o.y));
}

void Material::EnableKeyword(const std::string& k) {
  if (std::find(keywords_.begin(), keywords_.end(), k) == keywords_.end()) keywords_.push_back(k);
  ++version_;
}
void Material::DisableKeyword(const std::string& k) {
  std::erase(keywords_, k);
  ++version_;
}

int Material::passCount() const {
  const Shader* s = shader_ ? shader_->Effective() : nullptr;
  return s ? s->passCount() : 0;
}
int Material::renderQueue() const {
  if (renderQueueOverride >= 0) return renderQueueOverride;
  return shader_ ? static_cast<int>(shader_->renderQueue()) : static_cast<int>(RenderQueue::Opaque);
}

void Material::SetGlobalTexture(const std::string& n, Texture* t) {
  Globals& g = globals();
  // try_emplace leaves an existing entry untouched, hence the assignment below. A null texture
  // still makes an entry, so a later real one needs no new binding.
  auto [it, added] = g.textures.try_emplace(n, t);
  if (added) ++g.layout;
  it->second = t;
}

Texture* Material::GetGlobalTexture(std::string_view n) {
  const Globals& g = globals();
  auto it = g.textures.find(n);
  return it == g.textures.end() ? nullptr : it->second;
}

// Nulls the entries instead of erasing them, so bindings that point at the slots stay valid and
// the layout need not move. The saved copies are cleared too, or PopGlobals would bring the dead
// pointer back.
void Material::ForgetGlobalTexture(const Texture* t) {
  Globals& g = globals();
  for (auto& entry : g.textures)
    if (entry.second == t) entry.second = nullptr;
  for (Globals::Saved& s : g.saved)
    for (auto& entry : s.textures)
      if (entry.second == t) entry.second = nullptr;
}

void Material::PushGlobals() {
  Globals& g = globals();
  g.saved.push_back({g.textures, g.vectors});
}

// Without a matching push this does nothing.
void Material::PopGlobals() {
  Globals& g = globals();
  if (g.saved.empty()) return;
  Globals::Saved s = std::move(g.saved.back());
  g.saved.pop_back();
  // Values go back in place: bindings point at the slots. Names that came since are taken away,
  // which moves the layout so that every binding is made again.
  const size_t names = g.textures.size() + g.vectors.size();
  std::erase_if(g.textures, [&](const auto& e) { return !s.textures.contains(e.first); });
  std::erase_if(g.vectors, [&](const auto& e) { return !s.vectors.contains(e.first); });
  if (g.textures.size() + g.vectors.size() != names) ++g.layout;
  for (auto& [name, t] : s.textures) g.textures[name] = t;
  for (auto& [name, v] : s.vectors) g.vectors[name] = v;
}

void Material::SetGlobalVector(const std::string& n, const Vector4& v) {
  Globals& g = globals();
  auto [it, added] = g.vectors.try_emplace(n, v);
  if (added) ++g.layout;
  it->second = v;
}

// Resolves names to locations once for this pair of material and program. Properties are stored by
// index because props_ may reallocate, globals by address because their map nodes stay put.
void Material::Bind(GlProgram& program) const {
  Binding& b = binding_;
  const Globals& g = globals();
  b.program = program.serial;
  b.layout = layout_;
  b.globalsLayout = g.layout;
  b.values.clear();
  b.samplers.clear();
  b.globals.clear();
  auto propIndex = [&](std::string_view name) {
    const Property* p = Find(name);
    return p ? static_cast<int>(p - props_.data()) : -1;
  };
  // A material's own value, of any kind, hides the global of that name.
  for (const GlProgram::Sampler& s : program.samplers) {
    const int prop = propIndex(s.name);
    const auto global = g.textures.find(s.name);
    const bool own = prop >= 0 && props_[static_cast<size_t>(prop)].kind == Kind::Texture;
    const bool shared = prop < 0 && global != g.textures.end();
    int st = -1;
    // Looked up only if the material sets no NAME_ST itself; Apply then sends (1, 1, 0, 0), so the
    // texture is not scaled by what another material left in the program. A global vector of that
    // name is sent later and wins.
    if ((own || shared) && propIndex(s.name + "_ST") < 0) st = program.Location(s.name + "_ST");
    b.samplers.push_back({s.unit, own ? prop : -1, shared ? &global->second : nullptr, st});
  }
  for (size_t i = 0; i < props_.size(); ++i) {
    const Property& p = props_[i];
    // A number stored under a sampler's name is skipped: GL rejects float uploads to a sampler
    // uniform.
    if (p.kind == Kind::Texture || program.SamplerUnit(p.name) >= 0) continue;
    if (int loc = program.Location(p.name); loc >= 0) b.values.push_back({static_cast<int>(i), loc, {}});
  }
  for (const auto& [name, v] : g.vectors)
    if (propIndex(name) < 0)
      if (int loc = program.Location(name); loc >= 0) b.globals.push_back({loc, &v, {}});
}

void Material::Apply(GlDevice& device, GlProgram& program) const {
  // Values the program still holds from this material's last Apply are not sent again.
  bool holds = program.valuesOf == this && binding_.program == program.serial;
  if (binding_.program != program.serial || binding_.layout != layout_ || binding_.globalsLayout != globals().layout) {
    Bind(program);
    // Bind has just reset every `sent` to zeros, which say nothing about the program, so
    // everything must go out once.
    holds = false;
  }
  program.valuesOf = this;
  // Every texture is made ready before any unit is bound: creating or uploading one binds it.
  unsigned ids[GlProgram::kMaxSamplers];
  const size_t n = binding_.samplers.size();
  for (size_t i = 0; i < n; ++i) {
    const Binding::Sampler& s = binding_.samplers[i];
    const Texture* t = s.prop >= 0 ? props_[static_cast<size_t>(s.prop)].texture : s.global ? *s.global : nullptr;
    ids[i] = device.TextureOf(t);
    // feedbackReads counts each such read, but only the one that finds it at zero is logged, so a
    // bad draw does not flood the log.
    if (device.DrawsInto(ids[i]) && device.feedbackReads++ == 0)
      Log::Error("a material samples a texture that the target it draws into is writing; the result is undefined");
  }
  for (size_t i = 0; i < n; ++i) {
    const Binding::Sampler& s = binding_.samplers[i];
    device.BindTexture(s.unit, ids[i]);
    if (s.stLocation >= 0 && !holds) glUniform4f(s.stLocation, 1, 1, 0, 0);
  }
  for (Binding::Value& v : binding_.values) {
    const Property& p = props_[static_cast<size_t>(v.prop)];
    // Only the floats that the kind uses are compared and copied, for instance 16 bytes for a
    // vector.
    const size_t floats = p.kind == Kind::Float ? 1 : p.kind == Kind::Vector ? 4 : 16;
    if (holds && std::memcmp(v.sent, p.v, floats * sizeof(float)) == 0) continue;
    std::memcpy(v.sent, p.v, floats * sizeof(float));
    switch (p.kind) {
      case Kind::Float: glUniform1f(v.location, p.v[0]); break;
      case Kind::Vector: glUniform4fv(v.location, 1, p.v); break;
      case Kind::Matrix: glUniformMatrix4fv(v.location, 1, GL_FALSE, p.v); break;
      // Not reached: Bind leaves textures out of `values`, and a change of kind forces a new Bind.
      case Kind::Texture: break;
    }
  }
  for (Binding::Global& gv : binding_.globals) {
    // Read through the slot at each Apply, so a new value from SetGlobalVector arrives without a
    // new binding.
    const Vector4& v = *gv.value;
    if (holds && v.x == gv.sent.x && v.y == gv.sent.y && v.z == gv.sent.z && v.w == gv.sent.w) continue;
    gv.sent = v;
    glUniform4f(gv.location, v.x, v.y, v.z, v.w);
  }
}

}  // namespace engine
