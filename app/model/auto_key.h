// The key a record carries before the local database has given it one.
#pragma once

#include <QtGlobal>

#include <limits>

namespace quillet {

// The automatic-key marker: the smallest 64-bit integer. A record with this key
// asks the local database to assign the next free key when it is stored.
inline constexpr qint64 kAutoKeyMarker = std::numeric_limits<qint64>::min();

}  // namespace quillet
