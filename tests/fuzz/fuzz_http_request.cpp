// Fuzz target: what anything on the machine may send the sign-in's loopback
// listener. The bytes go to the request parser whole and in three pieces (as
// a network would deliver them), which must agree; a complete head is split
// into path and query the way the redirect check reads it.
#include <cstdint>
#include <cstdlib>

#include "app/auth/form_encoding.h"
#include "app/auth/http_request_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype first = size ? static_cast<qsizetype>(data[0] % (size + 1)) : 0;
  const qsizetype second = first + (size > 1 ? static_cast<qsizetype>(data[1]) : 0);

  quillet::HttpRequestParser whole;
  whole.feed(bytes);
  quillet::HttpRequestParser pieces;
  pieces.feed(bytes.first(first));
  pieces.feed(bytes.sliced(first).first(std::min(second, bytes.size()) - first));
  pieces.feed(bytes.sliced(std::min(second, bytes.size())));
  if (whole.state() != pieces.state()) std::abort();
  if (whole.state() != quillet::HttpRequestParser::State::Complete) return 0;
  if (whole.method() != pieces.method() || whole.target() != pieces.target()) std::abort();
  if (whole.method().isEmpty() || whole.target().isEmpty()) std::abort();

  const QByteArray& target = whole.target();
  const qsizetype question = target.indexOf('?');
  const quillet::FormFields query =
      question < 0 ? quillet::FormFields() : quillet::decodeQuery(target.mid(question + 1));
  // What the sign-in encodes reads back the same.
  if (quillet::decodeQuery(quillet::encodeForm(query)) != query) std::abort();
  return 0;
}
