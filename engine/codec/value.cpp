/*
 * Implements map lookup, equality and the log form of Value. Lookup scans the pairs in order.
 * toDisplayString recurses through display, which quotes strings only inside lists and maps and
 * sends typed arrays to join, where they are cut after kShownElements; number formats every double
 * so it stays distinct from an integer.
 */
#include "engine/codec/value.h"

#include <charconv>
#include <cmath>

namespace quillet::codec {

const Value* Value::find(const std::string& key) const {
  const Map* map = getIf<Map>();
  if (!map) return nullptr;
  // The first matching pair wins when keys repeat; non-string keys are skipped, so an int key 1
  // never matches "1".
  for (const auto& [k, v] : *map) {
    const std::string* text = k.getIf<std::string>();
    if (text && *text == key) return &v;
  }
  return nullptr;
}

bool operator==(const Value& a, const Value& b) {
  // Compares through std::variant: the kinds must match, so int32 1 differs from int64 1, and a
  // double NaN is unequal even to itself.
  return a.data_ == b.data_;
}

namespace {

std::string number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  // Shortest form that reads back to the same double; 2.0 gives "2", which the line below turns
  // into "2.0", while "1e+20" is kept as it is.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Keep doubles recognisable beside integers.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Typed arrays are often large (images): a log line shows their start only.
constexpr std::size_t kShownElements = 16;

template <typename T>
std::string join(const std::vector<T>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // With 20 items the first 16 are shown, then ", ... (20 items)".
    if (i == kShownElements) {
      text += ", ... (" + std::to_string(items.size()) + " items)";
      break;
    }
    if (i) text += ", ";
    // Float32 elements are widened to double first, so 0.1f shows its exact double value; uint8
    // elements print as numbers through std::to_string.
    if constexpr (std::is_floating_point_v<T>)
      text += number(static_cast<double>(items[i]));
    else
      text += std::to_string(items[i]);
  }
  return text + "]";
}

std::string display(const Value& value, bool nested) {
  switch (value.type()) {
    case Value::Type::Null:
      return "null";
    case Value::Type::Bool:
      return *value.getIf<bool>() ? "true" : "false";
    case Value::Type::Int32:
      return std::to_string(*value.getIf<std::int32_t>());
    case Value::Type::Int64:
      return std::to_string(*value.getIf<std::int64_t>());
    case Value::Type::Float64:
      return number(*value.getIf<double>());
    case Value::Type::String:
      return nested ? "\"" + *value.getIf<std::string>() + "\"" : *value.getIf<std::string>();
    case Value::Type::Uint8Array:
      return join(*value.getIf<Bytes>());
    case Value::Type::Int32Array:
      return join(*value.getIf<std::vector<std::int32_t>>());
    case Value::Type::Int64Array:
      return join(*value.getIf<std::vector<std::int64_t>>());
    case Value::Type::Float64Array:
      return join(*value.getIf<std::vector<double>>());
    case Value::Type::Float32Array:
      return join(*value.getIf<std::vector<float>>());
    case Value::Type::List: {
      std::string text = "[";
      bool first = true;
      for (const Value& item : *value.getIf<List>()) {
        if (!first) text += ", ";
        first = false;
        text += display(item, true);
      }
      return text + "]";
    }
    case Value::Type::Map: {
      std::string text = "{";
      bool first = true;
      for (const auto& [k, v] : *value.getIf<Map>()) {
        if (!first) text += ", ";
        first = false;
        text += display(k, true) + ": " + display(v, true);
      }
      return text + "}";
    }
  }
  // Not reached: the switch covers every kind.
  return {};
}

}  // namespace

std::string toDisplayString(const Value& value) {
  return display(value, false);
}

}  // namespace quillet::codec
