/*
 * Turns the registered type table into a reference, as ordered JSON or as a Markdown page. Json
 * gathers the facts, and Markdown renders what Json returns without going back to the table, so
 * the two forms cannot disagree. Markdown looks keys up by name in const JSON, which requires them
 * to exist: a key renamed or dropped in Json must be changed in Markdown too.
 */
#include "engine/tools/type_reference.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/io/json_value.h"

namespace engine {

namespace {

using nlohmann::ordered_json;

// Sorting makes the output independent of the order in which types were registered. Names compare
// by character code, so capitals come before small letters.
std::vector<const TypeDesc*> ByName() {
  std::vector<const TypeDesc*> types = Types::All();
  std::sort(types.begin(), types.end(), [](const TypeDesc* a, const TypeDesc* b) { return a->name < b->name; });
  return types;
}

// A table cell: no line breaks, and a bar would end the cell.
std::string Cell(std::string text) {
  // For example, "a|b", a line break and "c" come out as "a\|b c", which stays in one cell on one
  // row.
  std::string out;
  for (char c : text) {
    if (c == '|') out += "\\|";
    else if (c == '\n') out += ' ';
    else out += c;
  }
  return out;
}

// Null is shown as plain text and any other value as code. A string keeps its JSON quotes, so an
// empty default still shows as a pair of quotes.
std::string Code(const ordered_json& j) { return j.is_null() ? "null" : "`" + Cell(j.dump()) + "`"; }

}  // namespace

// A type without a factory cannot be made, so its fields get a null default and its inScenes is
// false. The temporary instance is destroyed at the end of each turn of the loop, after its
// defaults have been read.
ordered_json TypeReference::Json() {
  ordered_json types = ordered_json::array();
  for (const TypeDesc* t : ByName()) {
    // A fresh instance holds each field's default; it never joins an engine.
    std::unique_ptr<Component> fresh = t->factory ? t->factory() : nullptr;
    ordered_json type;
    type["name"] = t->name;
    type["summary"] = t->summary;
    // The null is written out so that the key exists for types without a base; Markdown tests it
    // with is_null.
    type["base"] = t->base ? ordered_json(t->base->name) : ordered_json(nullptr);
    type["inScenes"] = static_cast<bool>(t->factory);
    ordered_json fields = ordered_json::array();
    for (const FieldDesc& f : t->fields) {
      ordered_json field;
      field["name"] = f.name;
      field["kind"] = f.kind;
      field["default"] = fresh ? ordered_json(ValueToJson(f.read(fresh.get()))) : ordered_json(nullptr);
      field["range"] = f.range;
      field["role"] = f.role == FieldRole::Setting ? "setting" : "state";
      field["doc"] = f.doc;
      fields.push_back(std::move(field));
    }
    type["fields"] = std::move(fields);
    ordered_json globals = ordered_json::array();
    // Each inner pair starts with a string, so the JSON library builds one object from the braced
    // list, not an array of arrays.
    for (const GlobalDesc& g : t->globals) {
      // Read before anything runs, a class-wide value is its starting value.
      globals.push_back({{"name", g.name}, {"kind", g.kind}, {"default", ValueToJson(g.read())}, {"doc", g.doc}});
    }
    type["globals"] = std::move(globals);
    ordered_json methods = ordered_json::array();
    for (const MethodDesc& m : t->methods) methods.push_back(m.name);
    type["operations"] = std::move(methods);
    types.push_back(std::move(type));
  }
  return types;
}

std::string TypeReference::Markdown() {
  const ordered_json types = Json();
  std::string out =
      "# Components and their fields\n"
      "\n"
      "Every type the engine and the game register, by name: what it does, and each field a scene\n"
      "file or a watch path names, with its kind, its default (the value of a fresh instance), the\n"
      "range it is meant to take and its role. A *setting* is tuned in scene files; *state* is the\n"
      "component's own, traced and settable with `set` but not meant for scenes. Fields of a base\n"
      "type belong to every type made from it. Class-wide values are watched as `Type.value`.\n"
      "\n"
      "This page is generated: `runner --list-types > docs/components.md` (`--list-types=json` gives\n"
      "the same as JSON); a test keeps it as the type table says.\n"
      "\n";
  // These links work only if their target equals the anchor id written before each heading below,
  // letter for letter.
  for (const ordered_json& t : types) out += "- [" + t["name"].get<std::string>() + "](#" + t["name"].get<std::string>() + ")\n";
  for (const ordered_json& t : types) {
    const std::string name = t["name"];
    out += "\n<a id=\"" + name + "\"></a>\n## " + name + "\n\n";
    // Outside a table Cell is still useful: it folds line breaks, so the summary stays one
    // paragraph.
    if (!t["summary"].get<std::string>().empty()) out += Cell(t["summary"]) + "\n\n";
    std::string facts;
    if (!t["base"].is_null()) facts += "Made from [" + t["base"].get<std::string>() + "](#" + t["base"].get<std::string>() + ").";
    // The space is added only when a "Made from" sentence stands before this one.
    if (!t["inScenes"].get<bool>()) facts += std::string(facts.empty() ? "" : " ") + "Not placed in scenes itself.";
    if (!facts.empty()) out += facts + "\n\n";
    // The table head is written only when there are rows, so a type without fields gets no empty
    // table.
    if (!t["fields"].empty()) {
      out += "| field | kind | default | range | role | what it is for |\n|---|---|---|---|---|---|\n";
      for (const ordered_json& f : t["fields"])
        out += "| `" + f["name"].get<std::string>() + "` | " + Cell(f["kind"]) + " | " + Code(f["default"]) + " | " +
               Cell(f["range"]) + " | " + f["role"].get<std::string>() + " | " + Cell(f["doc"]) + " |\n";
      out += "\n";
    }
    if (!t["globals"].empty()) {
      out += "| class-wide value | kind | starts as | what it is for |\n|---|---|---|---|\n";
      for (const ordered_json& g : t["globals"])
        out += "| `" + name + "." + g["name"].get<std::string>() + "` | " + Cell(g["kind"]) + " | " + Code(g["default"]) +
               " | " + Cell(g["doc"]) + " |\n";
      out += "\n";
    }
    if (!t["operations"].empty()) {
      std::string ops;
      // The separator goes in front of each name but the first, giving "`a`, `b`" with no trailing
      // comma.
      for (const ordered_json& m : t["operations"]) ops += std::string(ops.empty() ? "" : ", ") + "`" + m.get<std::string>() + "`";
      out += "Operations by name (SendMessage, Invoke, StartCoroutine): " + ops + ".\n\n";
    }
  }
  // Each section, and the opening text too, ends in a blank line, so dropping one character leaves
  // exactly one newline. The opening text also means the string is not empty here.
  out.pop_back();  // one newline at the end
  return out;
}

}  // namespace engine
