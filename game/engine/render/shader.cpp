/*
 * Turns shader text into passes and settings, then builds GL programs from them on demand. Parse
 * first flattens the includes into one list of lines that remember their origin, then reads
 * directives and gathers the remaining lines as code of the open section. Program joins that code
 * with the defines of a keyword mask, compiles it and caches the outcome, good or bad, per pass,
 * mask and device generation. Source numbers written by Parse are turned back into file names by
 * Place when a build fails. Global keywords are shared by the whole process, while the global lod
 * limit belongs to the current engine context.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <regex>
#include <sstream>

#include <epoxy/gl.h>

#include "engine/core/engine_context.h"
#include "engine/core/registration.h"
#include "engine/core/log.h"
#include "engine/render/gl_device.h"
#include "engine/io/assets.h"

namespace engine {

namespace {

// Held in a function so that the set is built on first use, even when that happens during static
// initialisation.
std::set<std::string>& globalKeywords() {
  static std::set<std::string> k;
  return k;
}

int nextShaderId = 1;
constexpr size_t kMaxIncludeDepth = 8;

// Splits on runs of white space. A carriage return counts as white space, so directives in files
// with CRLF endings, which are read in binary, parse the same.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Returns 0 after a failed compile, with the driver's message appended to log and the shader
// object already deleted. Otherwise the caller has to delete the result.
unsigned CompileStage(GLenum type, const std::string& src, std::string& log) {
  unsigned s = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log += buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A line of a shader's source with the place it came from: "file:line", and the lines of the
// files that included it, innermost first.
struct SourceLine {
  std::string text;
  std::string place;
  std::string file;
  int line = 0;
};

// Replaces each `#include NAME` with the lines of shaders/include/NAME.glsl, GLSL and directives
// alike, so one file can hold a whole stage that many shaders share. `files` holds the file being
// read last, with the files including it before (their line is that of the include).
struct Reading {
  std::string file;
  int line = 0;
};
// Calls itself for each include and appends to the same out, so the result is one flat list in
// reading order. Throws AssetError on a bad include.
void ExpandIncludes(const std::string& text, std::vector<Reading>& files, std::vector<SourceLine>& out) {
  std::istringstream in(text);
  std::string line;
  auto place = [&] {
    std::string where = files.back().file + ":" + std::to_string(files.back().line);
    for (size_t i = files.size() - 1; i-- > 0;)
      where += " (included from " + files[i].file + ":" + std::to_string(files[i].line) + ")";
    return where;
  };
  while (std::getline(in, line)) {
    // Counted before the line is used, so lines number from 1, and a file's count stays on its
    // #include while the included file is read.
    ++files.back().line;
    std::vector<std::string> w = Words(line);
    if (w.empty() || w[0] != "#include") {
      out.push_back({line, place(), files.back().file, files.back().line});
      continue;
    }
    auto fail = [&](const std::string& what) { throw AssetError(place() + ": " + what); };
    // Letters, digits and underscores only, so a name cannot hold a slash or a dot and lead out of
    // the include folder. The cast is needed because isalnum is undefined for negative chars.
    auto plain = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    if (w.size() != 2 || !std::all_of(w[1].begin(), w[1].end(), plain)) fail("#include takes a name from shaders/include");
    const std::string file = Assets::folder() + "/shaders/include/" + w[1] + ".glsl";
    // Only the files still open are compared, so a file may be included twice side by side but not
    // from within itself.
    for (const Reading& r : files)
      if (r.file == file) fail("#include " + w[1] + " includes itself");
    // files also counts the outermost file, so eight includes may be nested and the ninth fails:
    // by then size is 9.
    if (files.size() > kMaxIncludeDepth) fail("includes nested deeper than " + std::to_string(kMaxIncludeDepth));
    std::ifstream inc(file, std::ios::binary);
    if (!inc) fail("#include " + w[1] + ": " + file + " cannot be read");
    std::stringstream included;
    included << inc.rdbuf();
    files.push_back({file, 0});
    ExpandIncludes(included.str(), files, out);
    files.pop_back();
  }
}

}  // namespace

ENGINE_REGISTRATION(ShaderAssets) {
  Assets::RegisterKind("shader", [](const std::string& name, const nlohmann::json* recipe) -> std::shared_ptr<Asset> {
    if (recipe) throw AssetError("shaders are read from shaders/<name>.glsl; a manifest cannot make one");
    std::string path = Assets::folder() + "/shaders/" + name + ".glsl";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return Shader::Parse(text.str(), path);
  });
}

Shader::~Shader() = default;

std::shared_ptr<Shader> Shader::Parse(const std::string& text, const std::string& path) {
  auto sh = std::make_shared<Shader>();
  sh->id_ = nextShaderId++;
  enum class Section { None, Common, Vertex, Fragment } section = Section::None;
  std::vector<SourceLine> lines;
  std::vector<Reading> reading{{path, 0}};
  ExpandIncludes(text, reading, lines);
  // The file and line last appended to each code string, which decides whether the next line needs
  // a #line directive.
  std::map<const std::string*, std::pair<std::string, int>> lastPlace;
  // Declared outside the loop because fail reads it to name the line being parsed.
  size_t at = 0;
  auto fail = [&](const std::string& what) -> void { throw AssetError(lines[at].place + ": " + what); };
  auto current = [&]() -> ShaderPass& {
    if (sh->passes_.empty()) fail("a pass setting before the first #pass");
    return sh->passes_.back();
  };
  for (at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at].text;
    // A blank line gives npos, which min clamps to the line's length, so substr yields an empty
    // string instead of throwing.
    std::string trimmed = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
    std::vector<std::string> w = trimmed.starts_with("#") ? Words(trimmed.substr(1)) : std::vector<std::string>{};
    const std::string d = w.empty() ? "" : w[0];
    // Returns the word's index in allowed, which callers cast straight to an enum, so each list
    // must keep the enum's order: "additive" is index 2, as is BlendMode::Additive.
    auto arg = [&](const std::vector<std::string>& allowed) {
      if (w.size() != 2 || std::find(allowed.begin(), allowed.end(), w[1]) == allowed.end()) {
        std::string list;
        for (const auto& a : allowed) list += (list.empty() ? "" : "|") + a;
        fail("#" + d + " takes one of " + list);
      }
      return static_cast<int>(std::find(allowed.begin(), allowed.end(), w[1]) - allowed.begin());
    };
    if (d == "lod") {
      if (w.size() != 2) fail("#lod takes a number");
      try {
        sh->lod_ = std::stoi(w[1]);
      } catch (...) {
        fail("#lod takes a number");
      }
    } else if (d == "tag") {
      if (w.size() != 3) fail("#tag takes a name and a value");
      sh->tags_.emplace_back(w[1], w[2]);
    } else if (d == "fallback") {
      if (w.size() != 2) fail("#fallback takes a shader name");
      sh->fallback_ = w[1];
    } else if (d == "queue") {
      // The queue values are not consecutive from 0, so the index goes through a table instead of
      // a cast.
      static const RenderQueue q[] = {RenderQueue::Opaque, RenderQueue::Transparent, RenderQueue::Overlay};
      sh->queue_ = q[arg({"opaque", "transparent", "overlay"})];
    } else if (d == "keywords") {
      sh->keywords_.insert(sh->keywords_.end(), w.begin() + 1, w.end());
      // Keyword i takes bit i of the mask, so this limit keeps keywords in bits 0 to 15, clear of
      // kInstancedVariant in bit 31.
      if (sh->keywords_.size() > 16) fail("at most 16 keywords");
    } else if (d == "instancing") {
      sh->instancing_ = true;
    } else if (d == "common") {
      section = Section::Common;
    } else if (d == "pass") {
      sh->passes_.emplace_back();
      // Until #vertex or #fragment opens a stage, lines that are not directives are dropped.
      section = Section::None;
    } else if (d == "blend") {
      current().blend = static_cast<BlendMode>(arg({"off", "alpha", "additive", "premultiplied", "multiply"}));
    } else if (d == "zwrite") {
      current().zwrite = arg({"off", "on"}) == 1;
    } else if (d == "ztest") {
      current().ztest = static_cast<DepthTest>(arg({"less", "lequal", "always", "greater"}));
    } else if (d == "cull") {
      current().cull = static_cast<CullMode>(arg({"back", "front", "off"}));
    } else if (d == "vertex") {
      // Called only for its check: without a pass, passes_.back() below would be undefined.
      current();
      section = Section::Vertex;
    } else if (d == "fragment") {
      current();
      section = Section::Fragment;
    } else {
      // Code, with its file and line kept for the driver's messages: a #line directive
      // wherever the place does not simply follow the line before.
      std::string* code = section == Section::Common     ? &sh->common_
                          : section == Section::Vertex   ? &sh->passes_.back().vertex
                          : section == Section::Fragment ? &sh->passes_.back().fragment
                                                         : nullptr;
      // GLSL's own directives, such as #define and #if, match no branch above and so arrive here
      // as code. With no section open, code is null and the line is ignored.
      if (code) {
        const SourceLine& here = lines[at];
        auto& follows = lastPlace[code];
        if (follows.first != here.file || follows.second + 1 != here.line) {
          auto f = std::find(sh->files_.begin(), sh->files_.end(), here.file);
          // A file's number is its position in files_, so entries are only appended. The iterator
          // is taken from insert because growing the vector invalidates the old one.
          if (f == sh->files_.end()) f = sh->files_.insert(f, here.file);
          *code += "#line " + std::to_string(here.line) + " " + std::to_string(f - sh->files_.begin()) + "\n";
        }
        follows = {here.file, here.line};
        *code += line + "\n";
      }
    }
  }
  if (sh->passes_.empty()) throw AssetError(path + ": no #pass");
  for (size_t i = 0; i < sh->passes_.size(); ++i)
    if (sh->passes_[i].vertex.empty() || sh->passes_[i].fragment.empty())
      throw AssetError(path + ": pass " + std::to_string(i) + " needs a #vertex and a #fragment stage");
  return sh;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  try {
    return Assets::Get<Shader>(name);
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

std::string Shader::GetTag(std::string_view tag) const {
  // When a tag is given twice, the first one wins.
  for (const auto& [n, v] : tags_)
    if (n == tag) return v;
  return {};
}

void Shader::EnableKeyword(const std::string& k) { globalKeywords().insert(k); }
void Shader::DisableKeyword(const std::string& k) { globalKeywords().erase(k); }
bool Shader::IsKeywordEnabled(const std::string& k) { return globalKeywords().count(k) != 0; }

// Bits follow this shader's own keyword order, so a mask means nothing to another shader. With
// keywords TINT and FOG and only FOG on, the mask is 2. Keywords the shader does not declare are
// ignored.
uint32_t Shader::KeywordMask(const std::vector<std::string>& materialKeywords) const {
  uint32_t mask = 0;
  const auto& global = globalKeywords();
  for (size_t i = 0; i < keywords_.size(); ++i)
    if (global.count(keywords_[i]) ||
        std::find(materialKeywords.begin(), materialKeywords.end(), keywords_[i]) != materialKeywords.end())
      mask |= 1u << i;
  return mask;
}

namespace {
struct ShaderLimits {
  int globalMaximumLOD = 1000;
};
}  // namespace

int Shader::globalMaximumLOD() { return EngineContext::Peek<ShaderLimits>().globalMaximumLOD; }
void Shader::setGlobalMaximumLOD(int lod) { EngineContext::Current<ShaderLimits>().globalMaximumLOD = lod; }

// This shader's maximumLOD limits the whole chain, and each candidate must meet its own as well.
// With lod 300 and maximumLOD 200 here, a fallback of lod 100 is returned, but one of lod 250 is
// passed over for its own fallback. The hop limit ends chains that loop.
const Shader* Shader::Effective() const {
  const Shader* s = this;
  for (int hops = 0; s && hops < 8; ++hops) {
    if (s->lod_ <= std::min(maximumLOD, globalMaximumLOD()) && s->lod_ <= s->maximumLOD) return s;
    if (s->fallback_.empty()) return nullptr;
    s = Find(s->fallback_).get();
  }
  return nullptr;
}

bool Shader::isSupported() const {
  if (!GlDevice::current()) return false;
  // The answer holds for one device generation, so a new context compiles again. Having no device
  // returns earlier and is not remembered.
  if (supportedIn_ != GlDevice::generation()) {
    supported_ = true;
    for (int p = 0; p < passCount() && supported_; ++p) supported_ = Program(p, 0) != nullptr;
    supportedIn_ = GlDevice::generation();
  }
  return supported_;
}

// The returned program stays owned by programs_, and an entry of an older generation is rebuilt
// and replaced.
GlProgram* Shader::Program(int passIndex, uint32_t mask) const {
  auto key = std::make_pair(passIndex, mask);
  // An entry with id 0 records a failed build, so asking again gives null without compiling or
  // logging a second time.
  if (auto it = programs_.find(key); it != programs_.end() && it->second->generation == GlDevice::generation())
    return it->second->id ? it->second.get() : nullptr;
  GlProgram* result = nullptr;
  if (GlDevice::current() && passIndex >= 0 && passIndex < passCount()) {
    std::string head = GlDevice::current()->shaderHead();
    for (size_t i = 0; i < keywords_.size(); ++i)
      if (mask & (1u << i)) head += "#define " + keywords_[i] + " 1\n";
    if (mask & kInstancedVariant) head += "#define INSTANCED 1\n";
    const ShaderPass& p = passes_[static_cast<size_t>(passIndex)];
    std::string log;
    // The defines come before the common code, so that code can test VERTEX, FRAGMENT, INSTANCED
    // and the keywords.
    unsigned vs = CompileStage(GL_VERTEX_SHADER, head + "#define VERTEX 1\n" + common_ + p.vertex, log);
    // Skipped when the vertex stage failed, so the log then holds that stage's message alone.
    unsigned fs = vs ? CompileStage(GL_FRAGMENT_SHADER, head + "#define FRAGMENT 1\n" + common_ + p.fragment, log) : 0;
    if (vs && fs) {
      auto prog = std::make_unique<GlProgram>();
      prog->generation = GlDevice::generation();
      prog->id = glCreateProgram();
      glAttachShader(prog->id, vs);
      glAttachShader(prog->id, fs);
      static const char* names[] = {"aPosition", "aNormal", "aTangent", "aUV", "aUV2", "aColor", "aInstanceModel"};
      // Must come before linking, since bindings take effect only at the next link. The array
      // index is the location, and aInstanceModel stays last because a 4x4 matrix takes four
      // locations, here 6 to 9.
      for (int i = 0; i < 7; ++i) glBindAttribLocation(prog->id, static_cast<GLuint>(i), names[i]);
      glBindFragDataLocation(prog->id, 0, "fragColor");
      glLinkProgram(prog->id);
      GLint ok = 0;
      glGetProgramiv(prog->id, GL_LINK_STATUS, &ok);
      if (ok) {
        GlProgram& g = *prog;
        g.uModel = glGetUniformLocation(g.id, "uModel");
        g.uView = glGetUniformLocation(g.id, "uView");
        g.uProjection = glGetUniformLocation(g.id, "uProjection");
        g.uViewProjection = glGetUniformLocation(g.id, "uViewProjection");
        g.uMVP = glGetUniformLocation(g.id, "uMVP");
        g.uLightDirection = glGetUniformLocation(g.id, "uLightDirection");
        g.uLightColor = glGetUniformLocation(g.id, "uLightColor");
        g.uAmbient = glGetUniformLocation(g.id, "uAmbient");
        g.uTime = glGetUniformLocation(g.id, "uTime");
        g.uCameraPosition = glGetUniformLocation(g.id, "uCameraPosition");
        g.uScreenParams = glGetUniformLocation(g.id, "uScreenParams");
        g.uInverseViewProjection = glGetUniformLocation(g.id, "uInverseViewProjection");
        GLint count = 0, previous = 0;
        glGetProgramiv(g.id, GL_ACTIVE_UNIFORMS, &count);
        // glUniform1i writes to the program in use, so this one is made current for the loop and
        // the caller's is put back afterwards.
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(g.id);
        for (GLint u = 0; u < count; ++u) {
          char uname[256];
          GLint size = 0;
          GLenum type = 0;
          glGetActiveUniform(g.id, static_cast<GLuint>(u), sizeof uname, nullptr, &size, &type, uname);
          if (type != GL_SAMPLER_2D) continue;
          if (g.samplers.size() == GlProgram::kMaxSamplers) {
            Log::Error("shader '" + name + "' pass " + std::to_string(passIndex) + ": more than " +
                       std::to_string(GlProgram::kMaxSamplers) + " textures; '" + uname + "' reads nothing");
            continue;
          }
          std::string_view sname(uname);
          // GL reports an array of samplers as "name[0]"; it is stored under the plain name.
          if (sname.ends_with("[0]")) sname.remove_suffix(3);
          // Units count from 1 in the order GL lists the samplers, so the first gets unit 1 and
          // the third unit 3. No sampler is given unit 0 here.
          const int unit = static_cast<int>(g.samplers.size()) + 1;
          glUniform1i(glGetUniformLocation(g.id, uname), unit);
          g.samplers.push_back({std::string(sname), unit});
        }
        glUseProgram(static_cast<GLuint>(previous));
        result = prog.get();
        GlDevice::current()->Adopt(result);
        // Moving the unique_ptr does not move the program, so result and the pointer given to
        // Adopt stay valid.
        programs_[key] = std::move(prog);
      } else {
        char buf[2048];
        glGetProgramInfoLog(prog->id, sizeof buf, nullptr, buf);
        log += buf;
        glDeleteProgram(prog->id);
        prog->id = 0;
      }
    }
    // After a link the stages are still attached, so GL only marks them for deletion and frees
    // them along with the program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!result) {
      lastError_ = Place(log);
      Log::Error("shader '" + name + "' pass " + std::to_string(passIndex) + ": " + lastError_);
      // Stored with no id, this stops a broken variant from being compiled again on every draw; a
      // new generation or Replace gives it another try.
      auto failed = std::make_unique<GlProgram>();
      failed->generation = GlDevice::generation();
      programs_[key] = std::move(failed);
    }
  }
  return result;
}

std::string Shader::Place(const std::string& log) const {
  // Drivers begin a message with "SOURCE:LINE(" or "SOURCE(LINE)"; SOURCE is our file's number.
  static const std::regex at(R"(^(\d+)([:(])(\d+))");
  std::istringstream in(log);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // "0:12(5): error" becomes "FILE:12(5): error". In "0(12) : error" the match ends before the
    // closing bracket, so one more character is skipped, giving "FILE:12 : error". Lines without
    // such a start, or with an unknown file number, stay as they are.
    if (std::regex_search(line, m, at)) {
      const size_t file = static_cast<size_t>(std::stoul(m[1].str()));
      if (file < files_.size())
        line = files_[file] + ":" + m[3].str() + line.substr(static_cast<size_t>(m[0].length()) + (m[2] == "(" ? 1 : 0));
    }
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

// Pointers from earlier Program calls are invalid afterwards, because the old programs are
// destroyed with the map. maximumLOD is kept too, as it is set from outside and not by the source.
void Shader::Replace(Shader&& fresh) {
  passes_ = std::move(fresh.passes_);
  common_ = std::move(fresh.common_);
  keywords_ = std::move(fresh.keywords_);
  lod_ = fresh.lod_;
  fallback_ = std::move(fresh.fallback_);
  tags_ = std::move(fresh.tags_);
  queue_ = fresh.queue_;
  instancing_ = fresh.instancing_;
  files_ = std::move(fresh.files_);
  programs_ = std::move(fresh.programs_);
  // No answer is stored under 0, so isSupported tests the new passes on its next call.
  supportedIn_ = 0;
  lastError_.clear();
}

}  // namespace engine
