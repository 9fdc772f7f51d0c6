// Value: one value of the standard message encoding that every channel
// between the app code, the engine, the plug-ins and the host speaks.
//
// A value is null, a boolean, a 32- or 64-bit integer, a double, a UTF-8
// string, a typed array (bytes, int32, int64, float64, float32), a list of
// values or a map of value pairs. The kind is kept exactly as built or
// decoded: an int32 stays an int32, so that a decoded message encodes again to
// the same bytes. Maps keep their pairs in order, duplicates included.
//
// Plain C++17 without Qt: the Windows host uses this code too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillet::codec {

using Bytes = std::vector<std::uint8_t>;

class Value;
using List = std::vector<Value>;
using Map = std::vector<std::pair<Value, Value>>;

class Value {
 public:
  // The kinds, in the order of the alternatives of the storage below.
  enum class Type {
    Null,
    Bool,
    Int32,
    Int64,
    Float64,
    String,
    Uint8Array,
    Int32Array,
    Int64Array,
    Float64Array,
    List,
    Map,
    Float32Array,
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool value) : data_(value) {}
  Value(std::int32_t value) : data_(value) {}
  Value(std::int64_t value) : data_(value) {}
  Value(double value) : data_(value) {}
  Value(std::string value) : data_(std::move(value)) {}
  Value(const char* value) : data_(std::string(value)) {}
  Value(Bytes value) : data_(std::move(value)) {}
  Value(std::vector<std::int32_t> value) : data_(std::move(value)) {}
  Value(std::vector<std::int64_t> value) : data_(std::move(value)) {}
  Value(std::vector<double> value) : data_(std::move(value)) {}
  Value(std::vector<float> value) : data_(std::move(value)) {}
  Value(List value) : data_(std::move(value)) {}
  Value(Map value) : data_(std::move(value)) {}

  Type type() const { return static_cast<Type>(data_.index()); }
  bool isNull() const { return type() == Type::Null; }

  // The stored value when it is of kind T (one of the constructor types),
  // else nullptr.
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(&data_);
  }
  template <typename T>
  T* getIf() {
    return std::get_if<T>(&data_);
  }

  // For a map: the value of the first pair whose key is the string key, or
  // nullptr (also when this is not a map).
  const Value* find(const std::string& key) const;

  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, Bytes,
               std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<double>, List, Map,
               std::vector<float>>
      data_;
};

// A short readable form for logs: null, true, 42, 1.5, text (strings bare at
// the top level, quoted inside lists and maps), [a, b], {k: v}, and typed
// arrays as their element lists.
std::string toDisplayString(const Value& value);

}  // namespace quillet::codec
