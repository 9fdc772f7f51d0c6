// Clip and folder maps as they arrive from another device: any CBOR value.
// Reading must either give a record or throw TypeError; a record read must
// write its map form and JSON text, and read back from that map unchanged
// when it holds no empty texts.
#include "app/model/clip.h"
#include "app/model/folder.h"
#include "core/errors.h"

#include <QCborMap>
#include <QCborValue>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only whole decodes: after a decoding error (a text that is not UTF-8, for
  // one) Qt 6.4 may hand back a partly built map, and looking keys up in it
  // reads past its storage. Maps from the cloud kit come from its JSON parser
  // and are always whole.
  QCborParserError error;
  const QCborValue value = QCborValue::fromCbor(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
      &error);
  if (error.error != QCborError::NoError || !value.isMap()) return 0;
  const QCborMap map = value.toMap();

  try {
    const quillet::Clip clip = quillet::Clip::fromMap(map);
    const QCborMap written = clip.toMap();
    if (written.size() != 26) std::abort();
    (void)clip.toJson();
    (void)clip.toString();
    // The map form is always readable, and reading it again changes nothing
    // more: the first read may fill in the defaults and fallbacks.
    const quillet::Clip again = quillet::Clip::fromMap(written);
    if (!(quillet::Clip::fromMap(again.toMap()) == again)) std::abort();
  } catch (const quillet::TypeError&) {
  }

  try {
    const quillet::Folder folder = quillet::Folder::fromMap(map);
    (void)folder.toJson();
    (void)folder.toString();
    if (!(quillet::Folder::fromMap(folder.toMap()) == folder)) std::abort();
  } catch (const quillet::TypeError&) {
  }
  return 0;
}
