#pragma once
// Value: what the trace reads and a scripted `set` writes, independent of the field's C++ type.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct Value {
  // Null, bool, integer, number, text, or a list of numbers (vectors, colours, rectangles).
  std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<double>> data;

  Value() = default;
  Value(bool b) : data(b) {}
  Value(int i) : data(int64_t{i}) {}
  Value(int64_t i) : data(i) {}
  Value(float f);  // through the float's shortest decimal, so 0.2f reads as 0.2
  Value(double d) : data(d) {}
  Value(std::string s) : data(std::move(s)) {}
  Value(const char* s) : data(std::string(s)) {}
  Value(std::vector<double> v) : data(std::move(v)) {}

  bool isNull() const { return data.index() == 0; }
  bool isNumber() const { return data.index() == 2 || data.index() == 3; }
  double number() const;  // bools and numbers; 0 otherwise
  const std::string* text() const { return std::get_if<std::string>(&data); }
  const std::vector<double>* list() const { return std::get_if<std::vector<double>>(&data); }
  bool operator==(const Value& o) const { return data == o.data; }
};

}  // namespace engine
