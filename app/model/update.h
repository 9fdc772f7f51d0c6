// Update<T>: one argument of a copyWith that may set a nullable field to null.
//
// A plain std::optional<T> cannot tell "leave the field as it is" from "make the
// field null", so the fields of a record that a copy may clear take an
// Update<T> instead. It has three states:
//
//   Update<T>{}            not given: the copy keeps the field
//   nullptr                given as null: the copy's field is null
//   a value (or anything   given: the copy's field holds that value; a
//   convertible to T)      std::optional<T> is given as it is, so std::nullopt
//                          inside an optional clears the field
//
// Writing std::nullopt directly does not compile: it would read as "keep" to
// some and as "clear" to others. Use nullptr to clear.
//
//   clip.copyWith({.folderId = 7});        // moves the clip to folder 7
//   clip.copyWith({.title = nullptr});     // clears the title
//   clip.copyWith({.title = other.title()});  // takes over another clip's title
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillet {

template <typename T>
class Update {
 public:
  Update() = default;
  Update(std::nullptr_t) : given_(true) {}
  Update(std::nullopt_t) = delete;
  Update(std::optional<T> value) : given_(true), value_(std::move(value)) {}

  // Any value convertible to T. A template so that an integer literal such as
  // 0 picks this constructor instead of the null-pointer one.
  template <typename U>
  requires(std::is_convertible_v<U&&, T> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullptr_t> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>) Update(U&& value)
      : given_(true), value_(T(std::forward<U>(value))) {}

  bool isGiven() const { return given_; }
  // The given value (std::nullopt when given as null or not given).
  const std::optional<T>& value() const { return value_; }

  // The field of the copy: the given value when given, else `current`.
  std::optional<T> applyTo(const std::optional<T>& current) const {
    return given_ ? value_ : current;
  }

 private:
  bool given_ = false;
  std::optional<T> value_;
};

}  // namespace quillet
