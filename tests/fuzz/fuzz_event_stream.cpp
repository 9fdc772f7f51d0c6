// Fuzz target: the database's event stream as a hostile server could send it.
// The bytes go through the event framing (split in two pieces, as a network
// would deliver them), the put/patch reader (reading a copy and reading in
// place must agree) and the local node copy; the JSON of every value must
// also write back to text that reads as the same text.
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cloud/child_order.h"
#include "cloud/event_stream_parser.h"
#include "cloud/json.h"
#include "cloud/node_cache.h"
#include "core/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype cut = size ? static_cast<qsizetype>(data[0] % (size + 1)) : 0;

  quillet::cloud::EventStreamParser parser;
  quillet::cloud::NodeCache cache;
  std::vector<quillet::cloud::ServerSentEvent> events;
  try {
    parser.feed(bytes.first(cut), events);
    parser.feed(bytes.sliced(cut), events);
  } catch (const quillet::FormatError&) {
  }
  for (auto& event : events) {
    try {
      const quillet::cloud::DatabaseEvent parsed = quillet::cloud::parseDatabaseEvent(event);
      // Read in place over its own bytes (as the connection reads), the same
      // event must give the same value.
      if (parsed.kind == quillet::cloud::DatabaseEvent::Kind::Put ||
          parsed.kind == quillet::cloud::DatabaseEvent::Kind::Patch) {
        const quillet::cloud::DatabaseEvent inPlace =
            quillet::cloud::parseDatabaseEvent(std::move(event));
        if (inPlace.data != parsed.data || inPlace.path != parsed.path) std::abort();
      }
      const QByteArray text = quillet::cloud::toJson(parsed.data);
      if (quillet::cloud::toJson(quillet::cloud::parseJson(text)) != text) std::abort();
      cache.apply(parsed);
    } catch (const quillet::FormatError&) {
    }
  }
  auto children = cache.children();
  quillet::cloud::sortChildren(children, {QStringLiteral("t")});
  if (static_cast<qsizetype>(children.size()) != cache.childCount()) std::abort();
  return 0;
}
