// contentKey: the key of the clip table's content index.
//
// The index is hashed: it holds a 64-bit hash of each clip's content instead
// of the text itself, which would store every text twice (a 10 MB clip would
// take 20 MB) and make the index as large as the table. A lookup matches the
// key through the index and then compares the text itself, so two texts with
// the same key are still told apart.
//
// The keys are stored in the database file: the function may never change.
#pragma once

#include <QByteArrayView>

#include <optional>

namespace quillet {

// 64-bit FNV-1a of the UTF-8 bytes; nullopt for a clip without content.
std::optional<qint64> contentKey(std::optional<QByteArrayView> utf8);

}  // namespace quillet
