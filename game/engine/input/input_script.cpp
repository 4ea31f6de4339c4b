/*
 * Turns JSON lines into script events and events back into lines. ReadFile passes its lines one by
 * one to ParseLine and orders the result by frame; Format does the reverse for a single event.
 * ParseLine chooses the event type by the first type key it recognises, refuses keys foreign to
 * that type, and checks values while they are still wide JSON numbers, before they are narrowed.
 * Writer and parser share the same spellings, so a new event type or phase has to be added to
 * both.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/io/json_file.h"
#include "engine/io/json_value.h"

namespace engine {

using nlohmann::json;

namespace {
// There is no default case, so a compiler that checks enum switches can point out a phase added
// later. The return after the switch covers values outside the enum.
const char* PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "canceled";
  }
  return "began";
}
const char* PointerName(InputEvent::Pointer p) {
  switch (p) {
    case InputEvent::Pointer::Down: return "down";
    case InputEvent::Pointer::Drag: return "drag";
    case InputEvent::Pointer::Up: return "up";
  }
  return "down";
}

}  // namespace

// The result is a list because a line may give no event (blank, or "quit": false), one event, or
// several: a "set" object gives one for each path.
std::vector<ScriptEvent> InputScript::ParseLine(const std::string& line, int lineNumber, const std::string& path) {
  std::vector<ScriptEvent> out;
  auto where = path + ":" + std::to_string(lineNumber);
  // Throws on every call, so the code after a check can rely on that check having passed.
  auto fail = [&](const std::string& what) -> void { throw JsonFileError(where + ": " + what); };
  // "\r" counts as blank because ReadFile opens the file in binary mode, where a CRLF line keeps
  // its carriage return.
  if (line.find_first_not_of(" \t\r") == std::string::npos) return out;
  json j;
  JsonProblem problem;
  if (!TryParseJson(line, j, problem))
    fail(problem.what + " (column " + std::to_string(problem.offset + 1) + ")");
  if (!j.is_object()) fail("expected an object with a \"frame\"");
  // The range is tested as a 64-bit value, so 3000000000 is refused here instead of wrapping in
  // the narrowing to int below. 30.0 is refused too: JSON reads it as a floating-point number.
  if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 0 ||
      j["frame"].get<int64_t>() > std::numeric_limits<int>::max())
    fail("\"frame\" must be a whole number, 0 or more");
  int frame = j["frame"].get<int>();

  // Numbers land in floats: anything beyond their range is refused rather than made infinite.
  auto isFloat = [](const json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
  };
  // The contains test must come first: `j` is not const, and j[key] on a missing key would insert
  // a null entry.
  auto number = [&](const char* key) {
    if (!j.contains(key) || !isFloat(j[key])) fail(std::string("\"") + key + "\" must be a number");
    return j[key].get<float>();
  };
  auto boolean = [&](const char* key) {
    if (!j.contains(key) || !j[key].is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
    return j[key].get<bool>();
  };
  // Presence is not tested here. Callers look for the key first, either because it is optional or
  // because its absence has a message of its own.
  auto point = [&](const char* key) {
    const json& p = j[key];
    if (!p.is_array() || p.size() != 2 || !isFloat(p[0]) || !isFloat(p[1]))
      fail(std::string("\"") + key + "\" must be [x, y]");
    return Vector2(p[0].get<float>(), p[1].get<float>());
  };
  // "frame" is accepted on any line. Refusing the rest catches a misspelt optional key, such as
  // "tap" for "taps", which would otherwise be ignored silently.
  auto allow = [&](std::initializer_list<const char*> keys) {
    for (auto& item : j.items()) {
      const std::string& k = item.key();
      if (k != "frame" && std::none_of(keys.begin(), keys.end(), [&](const char* a) { return k == a; }))
        fail("unknown key '" + k + "'");
    }
  };

  // The event starts as Kind::Input, so most branches fill only `in`. The order of the branches
  // settles a line with two type keys: {"frame": 1, "touch": 0, "key": 5} is taken as a touch, and
  // allow() then refuses "key".
  ScriptEvent e;
  e.frame = frame;
  InputEvent& in = e.input;
  if (j.contains("touch")) {
    allow({"touch", "phase", "pos", "taps"});
    if (!j["touch"].is_number_integer() || j["touch"].get<int64_t>() < 0 || j["touch"].get<int64_t>() > 31)
      fail("\"touch\" must be a finger number from 0 to 31");
    in.kind = InputEvent::Kind::Touch;
    in.id = j["touch"].get<int>();
    if (!j.contains("phase") || !j["phase"].is_string()) fail("a touch needs a \"phase\"");
    std::string phase = j["phase"].get<std::string>();
    // Both spellings of "canceled" are read; Format writes the one with a single l.
    if (phase == "began") in.phase = TouchPhase::Began;
    else if (phase == "moved") in.phase = TouchPhase::Moved;
    else if (phase == "stationary") in.phase = TouchPhase::Stationary;
    else if (phase == "ended") in.phase = TouchPhase::Ended;
    else if (phase == "canceled" || phase == "cancelled") in.phase = TouchPhase::Canceled;
    else fail("unknown phase '" + phase + "'");
    // Stationary, ended and canceled touches may leave the position out. hasPosition then stays
    // false, which tells a missing position from a real [0, 0].
    if (j.contains("pos")) { in.position = point("pos"); in.hasPosition = true; }
    else if (in.phase == TouchPhase::Began || in.phase == TouchPhase::Moved) fail("\"" + phase + "\" needs \"pos\"");
    // The smallest count is 1 because 0 in the event already means that the engine counts the taps
    // itself.
    if (j.contains("taps")) {
      if (!j["taps"].is_number_integer() || j["taps"].get<int64_t>() < 1 || j["taps"].get<int64_t>() > 100)
        fail("\"taps\" must be a whole number from 1 to 100");
      in.taps = j["taps"].get<int>();
    }
  } else if (j.contains("acceleration")) {
    allow({"acceleration"});
    const json& a = j["acceleration"];
    if (!a.is_array() || a.size() != 3 || !isFloat(a[0]) || !isFloat(a[1]) || !isFloat(a[2]))
      fail("\"acceleration\" must be [x, y, z]");
    in.kind = InputEvent::Kind::Acceleration;
    in.acceleration = Vector3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
  } else if (j.contains("pointer")) {
    allow({"pointer", "gui"});
    in.kind = InputEvent::Kind::Pointer;
    std::string p = j["pointer"].is_string() ? j["pointer"].get<std::string>() : "";
    if (p == "down") in.pointer = InputEvent::Pointer::Down;
    else if (p == "drag") in.pointer = InputEvent::Pointer::Drag;
    else if (p == "up") in.pointer = InputEvent::Pointer::Up;
    else fail("\"pointer\" must be \"down\", \"drag\" or \"up\"");
    if (!j.contains("gui")) fail("a pointer event needs \"gui\": [x, y]");
    in.position = point("gui");
    in.hasPosition = true;
  } else if (j.contains("key")) {
    allow({"key", "down"});
    if (!j["key"].is_number_integer() || j["key"].get<int64_t>() < 0 || j["key"].get<int64_t>() > 1023)
      fail("\"key\" must be a key code from 0 to 1023");
    in.kind = InputEvent::Kind::Key;
    in.id = j["key"].get<int>();
    in.down = boolean("down");
  } else if (j.contains("axis")) {
    allow({"axis", "value"});
    if (!j["axis"].is_string()) fail("\"axis\" must be an axis name");
    in.kind = InputEvent::Kind::Axis;
    in.name = j["axis"].get<std::string>();
    in.value = number("value");
  } else if (j.contains("button")) {
    allow({"button", "down"});
    if (!j["button"].is_string()) fail("\"button\" must be a button name");
    in.kind = InputEvent::Kind::Button;
    in.name = j["button"].get<std::string>();
    in.down = boolean("down");
  } else if (j.contains("mouse")) {
    allow({"mouse"});
    in.kind = InputEvent::Kind::MousePosition;
    in.position = point("mouse");
    in.hasPosition = true;
  } else if (j.contains("mouseButton")) {
    allow({"mouseButton", "down"});
    if (!j["mouseButton"].is_number_integer() || j["mouseButton"].get<int64_t>() < 0 || j["mouseButton"].get<int64_t>() > 7)
      fail("\"mouseButton\" must be 0 to 7");
    in.kind = InputEvent::Kind::MouseButton;
    in.id = j["mouseButton"].get<int>();
    in.down = boolean("down");
  } else if (j.contains("gamepadAxis")) {
    allow({"gamepadAxis", "value"});
    in.kind = InputEvent::Kind::GamepadAxis;
    in.id = -1;
    // The index in the name table is the GamepadStick number, so the table and the enum must keep
    // the same order: "righty" gives 3. A value that is not text equals none of the names and
    // leaves the id at -1.
    for (int k = 0; k < 4; ++k)
      if (j["gamepadAxis"] == kGamepadStickNames[k]) in.id = k;
    if (in.id < 0) fail("\"gamepadAxis\" must be leftx, lefty, rightx or righty");
    in.value = number("value");
  } else if (j.contains("focus")) {
    allow({"focus"});
    in.kind = InputEvent::Kind::Focus;
    in.down = boolean("focus");
  } else if (j.contains("set")) {
    allow({"set"});
    if (!j["set"].is_object() || j["set"].empty()) fail("\"set\" must be an object of paths and values");
    // The JSON object is kept sorted by key, so the events come out in alphabetical order of path,
    // not as written: {"B.y": 1, "A.x": 2} sets A.x first.
    for (auto& [p, v] : j["set"].items()) {
      ScriptEvent s;
      s.frame = frame;
      s.kind = ScriptEvent::Kind::Set;
      s.path = p;
      s.where = where;
      s.value = JsonToValue(v);
      // JsonToValue gives null both for a JSON null, which a script may set, and for a value it
      // cannot represent. Looking at the source value tells the two apart.
      if (s.value.isNull() && !v.is_null()) fail("the value of '" + p + "' must be a number, text, true/false, a list of numbers or null");
      out.push_back(std::move(s));
    }
    return out;
  } else if (j.contains("quit")) {
    allow({"quit"});
    // "quit": false is still checked for its type, but adds no event.
    if (!boolean("quit")) return out;
    e.kind = ScriptEvent::Kind::Quit;
  } else if (j.contains("dt")) {
    allow({"dt"});
    e.kind = ScriptEvent::Kind::FrameTime;
    e.dt = number("dt");
    // The test is on the float, so a positive number too small for one, such as 1e-50, has become
    // 0 and is refused.
    if (!(e.dt > 0 && e.dt <= 1)) fail("\"dt\" must be above 0 and at most 1 second");
  } else {
    fail("expected one of touch, acceleration, pointer, key, axis, button, mouse, mouseButton, focus, set, quit, dt");
  }
  out.push_back(std::move(e));
  return out;
}

std::vector<ScriptEvent> InputScript::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError(path + ": cannot be read: " + std::strerror(errno));
  std::vector<ScriptEvent> events;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so the number in an error matches the line in the file.
    ++number;
    for (auto& e : ParseLine(line, number, path)) events.push_back(std::move(e));
  }
  // getline ends the loop in the same way at the end of the file and on a read error; bad()
  // singles out the error, so a partly read script is not taken for a whole one.
  if (in.bad()) throw JsonFileError(path + ": cannot be read: " + std::strerror(errno));
  // The sort has to be stable: a key pressed and released in one frame could otherwise come back
  // released first.
  std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return events;
}

// Keys are written in alphabetical order, not in the order assigned: a key press becomes
// {"down":true,"frame":50,"key":304}. Numbers keep enough digits to read back as the same float,
// so 0.1f is written as 0.10000000149011612.
std::string InputScript::Format(const ScriptEvent& e) {
  json j;
  j["frame"] = e.frame;
  switch (e.kind) {
    // One event holds one path, so a line that set several paths is written back as several lines
    // with the same frame. `where` is not written.
    case ScriptEvent::Kind::Set: j["set"] = json::object({{e.path, ValueToJson(e.value)}}); return j.dump();
    case ScriptEvent::Kind::Quit: j["quit"] = true; return j.dump();
    case ScriptEvent::Kind::FrameTime: j["dt"] = e.dt; return j.dump();
    case ScriptEvent::Kind::Input: break;
  }
  const InputEvent& in = e.input;
  switch (in.kind) {
    case InputEvent::Kind::Touch:
      j["touch"] = in.id;
      j["phase"] = PhaseName(in.phase);
      if (in.hasPosition) j["pos"] = {in.position.x, in.position.y};
      // A count of 0 is left out, since ParseLine accepts only 1 to 100 and takes a missing key as
      // 0.
      if (in.taps > 0) j["taps"] = in.taps;
      break;
    case InputEvent::Kind::Acceleration:
      j["acceleration"] = {in.acceleration.x, in.acceleration.y, in.acceleration.z};
      break;
    case InputEvent::Kind::Key: j["key"] = in.id; j["down"] = in.down; break;
    case InputEvent::Kind::Axis: j["axis"] = in.name; j["value"] = in.value; break;
    case InputEvent::Kind::Button: j["button"] = in.name; j["down"] = in.down; break;
    case InputEvent::Kind::Pointer: j["pointer"] = PointerName(in.pointer); j["gui"] = {in.position.x, in.position.y}; break;
    case InputEvent::Kind::MousePosition: j["mouse"] = {in.position.x, in.position.y}; break;
    case InputEvent::Kind::MouseButton: j["mouseButton"] = in.id; j["down"] = in.down; break;
    case InputEvent::Kind::Focus: j["focus"] = in.down; break;
    // The id indexes the table that ParseLine searches: 2 is written as "rightx".
    case InputEvent::Kind::GamepadAxis: j["gamepadAxis"] = kGamepadStickNames[in.id]; j["value"] = in.value; break;
  }
  return j.dump();
}

}  // namespace engine
