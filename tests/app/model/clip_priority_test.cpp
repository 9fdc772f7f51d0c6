/*
 * Checks how a clip's priority maps to what the list shows and sorts by: priority 1 is the one
 * pinned value, any other or missing priority shows as 10 and toggles to 1, and 1 toggles back to
 * 10. compareForDisplay gives a three-way result that puts pinned clips first and, inside each
 * group, newer timestamps first, with a missing timestamp comparing like 0.
 */
#include "app/model/clip_priority.h"
#include "tests/app/model/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quillet {
namespace {

TEST(ClipPriorityTest, OnlyOneIsPinned) {
  struct Case {
    std::optional<qint64> priority;
    qint64 display;
    qint64 toggled;
  };
  const std::vector<Case> cases = {
      {1, 1, 10}, {10, 10, 1}, {5, 10, 1}, {0, 10, 1}, {-1, 10, 1}, {std::nullopt, 10, 1},
  };
  for (const Case& c : cases) {
    // value_or(-99) only labels a failing case in the output; -99 is not among the priorities, so
    // it marks the missing one.
    EXPECT_EQ(ClipPriority::displayValue(c.priority), c.display) << c.priority.value_or(-99);
    EXPECT_EQ(ClipPriority::toggledValue(c.priority), c.toggled) << c.priority.value_or(-99);
  }
}

Clip clipAt(const char* name, std::optional<qint64> priority, std::optional<qint64> timestamp) {
  return Clip({.content = name, .priority = priority, .timestamp = timestamp});
}

TEST(ClipPriorityTest, PinnedFirstThenNewestFirst) {
  const qint64 today = 1767225600000;
  const qint64 lastYear = today - 365LL * 24 * 3600 * 1000;
  const Clip pinnedOld = clipAt("pinned old", 1, lastYear);
  const Clip pinnedNoTime = clipAt("pinned without time", 1, std::nullopt);
  const Clip normalToday = clipAt("normal today", 10, today);
  const Clip otherToday = clipAt("unknown priority, later", 7, today + 1);
  const Clip noPriority = clipAt("no priority", std::nullopt, lastYear);
  const Clip noTime = clipAt("normal without time", 10, std::nullopt);
  const Clip negativeTime = clipAt("before the epoch", 10, -5);

  EXPECT_LT(ClipPriority::compareForDisplay(pinnedOld, normalToday), 0);
  EXPECT_GT(ClipPriority::compareForDisplay(normalToday, pinnedOld), 0);
  // Priority 7 shows as 10 like the normal clip, so only the later timestamp decides and today + 1
  // comes first.
  EXPECT_LT(ClipPriority::compareForDisplay(otherToday, normalToday), 0);
  EXPECT_EQ(ClipPriority::compareForDisplay(normalToday, normalToday), 0);
  // Priorities 10 and 5 both show as 10 and the missing timestamp counts as 0, so the two tie.
  EXPECT_EQ(ClipPriority::compareForDisplay(noTime, clipAt("zero", 5, 0)), 0);

  std::vector<Clip> list = {noTime,       normalToday, pinnedNoTime, noPriority,
                            negativeTime, otherToday,  pinnedOld};
  // '< 0' turns the three-way result into the strict ordering std::sort needs; the pinned clip
  // from last year leads the pinned one without time, and -5 sorts after the timestamp counted as
  // 0.
  std::sort(list.begin(), list.end(),
            [](const Clip& a, const Clip& b) { return ClipPriority::compareForDisplay(a, b) < 0; });
  QStringList order;
  for (const Clip& clip : list) order.append(*clip.content());
  EXPECT_EQ(order, (QStringList{"pinned old", "pinned without time", "unknown priority, later",
                                "normal today", "no priority", "normal without time",
                                "before the epoch"}));
}

}  // namespace
}  // namespace quillet
