// ClipPriority: the rules over Clip::priority() that order the clip list.
//
// 1 means pinned and 10 normal; any other value, null included, counts as
// normal. The list shows pinned clips first, then the newest first.
#pragma once

#include "app/model/clip.h"

#include <optional>

namespace quillet {

class ClipPriority {
 public:
  static constexpr qint64 kPinned = 1;
  static constexpr qint64 kNormal = 10;

  ClipPriority() = delete;

  // kPinned for a pinned priority, else kNormal.
  static qint64 displayValue(std::optional<qint64> priority);
  // The priority after a pin toggle: kNormal when pinned, else kPinned (a clip
  // with no or an unknown priority becomes pinned).
  static qint64 toggledValue(std::optional<qint64> priority);
  // Negative when `a` is listed before `b`, positive when after, 0 when the
  // order between them is not defined: pinned first, then the larger
  // timestamp first (a missing timestamp counts as 0).
  static int compareForDisplay(const Clip& a, const Clip& b);
};

}  // namespace quillet
