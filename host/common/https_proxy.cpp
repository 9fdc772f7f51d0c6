/*
 * Reduces a proxy resolver's list to a single HTTPS proxy. One template serves both the wide and
 * the narrow overload, so the two always parse alike.
 */
#include "host/common/https_proxy.h"

#include <string_view>

namespace quillet::host {

namespace {

template <typename Char>
std::basic_string<Char> parse(const Char* list) {
  using View = std::basic_string_view<Char>;
  if (list == nullptr) return {};
  // The trailing zeros let these arrays act as null-terminated strings: the view's constructor and
  // the find calls measure them by their terminator.
  constexpr Char kSeparators[] = {Char(' '), Char(';'), Char('\t'), Char(0)};
  constexpr Char kHttpsPrefix[] = {Char('h'), Char('t'), Char('t'), Char('p'),
                                   Char('s'), Char('='), Char(0)};
  const View whole(list);
  const View prefix(kHttpsPrefix);

  View fallback;
  bool haveFallback = false;
  std::size_t start = whole.find_first_not_of(kSeparators);
  while (start != View::npos) {
    std::size_t end = whole.find_first_of(kSeparators, start);
    const View token = whole.substr(start, end == View::npos ? View::npos : end - start);
    if (token.substr(0, prefix.size()) == prefix)
      return std::basic_string<Char>(token.substr(prefix.size()));
    // For "http=a;b;https=c", "http=a" is skipped and "b" is kept as the fallback. "https=c" then
    // returns "c"; without it, "b" is returned.
    if (!haveFallback && token.find(Char('=')) == View::npos) {
      fallback = token;
      haveFallback = true;
    }
    start = end == View::npos ? end : whole.find_first_not_of(kSeparators, end);
  }
  return std::basic_string<Char>(fallback);
}

}  // namespace

std::wstring parseHttpsProxy(const wchar_t* list) {
  return parse(list);
}
std::string parseHttpsProxy(const char* list) {
  return parse(list);
}

}  // namespace quillet::host
