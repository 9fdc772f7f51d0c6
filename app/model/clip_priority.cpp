/*
 * Maps any priority onto just two ranks and orders clips for the list. Pinned clips come first,
 * then the newer timestamp before the older.
 */
#include "app/model/clip_priority.h"

namespace quillet {

qint64 ClipPriority::displayValue(std::optional<qint64> priority) {
  // Only an exact 1 pins a clip: null, 10 or, say, 5 all display as kNormal.
  return priority == kPinned ? kPinned : kNormal;
}

qint64 ClipPriority::toggledValue(std::optional<qint64> priority) {
  return priority == kPinned ? kNormal : kPinned;
}

int ClipPriority::compareForDisplay(const Clip& a, const Clip& b) {
  const qint64 aRank = displayValue(a.priority());
  const qint64 bRank = displayValue(b.priority());
  if (aRank != bRank) return aRank < bRank ? -1 : 1;
  const qint64 aTime = a.timestamp().value_or(0);
  const qint64 bTime = b.timestamp().value_or(0);
  if (aTime != bTime) return aTime > bTime ? -1 : 1;
  return 0;
}

}  // namespace quillet
