// Tolerant reads of JSON members: outside input may carry any type anywhere,
// and a member of the wrong type counts as missing.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace emulator {

using Json = nlohmann::json;

// J is Json or nlohmann::ordered_json.
template <typename J>
const J* member(const J& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

template <typename J>
std::string stringMember(const J& object, const char* key) {
  const J* value = member(object, key);
  return value && value->is_string() ? value->template get<std::string>() : std::string();
}

template <typename J>
std::optional<int64_t> intMember(const J& object, const char* key) {
  const J* value = member(object, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  return value->template get<int64_t>();
}

template <typename J>
bool boolMember(const J& object, const char* key, bool fallback = false) {
  const J* value = member(object, key);
  return value && value->is_boolean() ? value->template get<bool>() : fallback;
}

// Text of a value for the wire; invalid UTF-8 (which parsed input never holds)
// is replaced rather than thrown on.
inline std::string dumpJson(const Json& value, int indent = -1) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace emulator
