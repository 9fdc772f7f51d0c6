// The tags of a clip: its tags text split into the chips a row shows.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// A missing or empty text gives no tags. Otherwise the text is split at every
// "," (the only separator), each piece trimmed of surrounding white space and
// empty pieces dropped; order and duplicates are kept.
QStringList parseTags(const std::optional<QString>& text);

}  // namespace quillet
