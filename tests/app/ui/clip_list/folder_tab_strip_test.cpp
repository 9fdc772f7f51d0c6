// The folder tab strip driven through its widgets: page arrows, page steps,
// the mouse wheel and the tabs' tap and long press.
#include <QApplication>
#include <QPointingDevice>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "app/ui/clip_list/folder_tab.h"
#include "app/ui/clip_list/folder_tab_strip.h"

namespace quillet {
namespace {

class FolderTabStripTest : public testing::Test {
 protected:
  void SetUp() override {
    strip_.resize(400, strip_.sizeHint().height());
    QList<QWidget*> tabs;
    for (int i = 0; i < 20; ++i)
      tabs.append(new FolderTab(Folder(i + 1, QStringLiteral("Folder %1").arg(i + 1), i), i == 0));
    strip_.setTabs(tabs);
    strip_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip_));
  }

  QScrollBar* bar() const { return strip_.state()->scrollController(); }
  int viewportWidth() const { return strip_.scrollArea()->viewport()->width(); }

  void pressArrow(QWidget* arrow) {
    ASSERT_TRUE(arrow->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton);
    QPropertyAnimation* animation = strip_.state()->animation();
    ASSERT_NE(animation, nullptr);
    QSignalSpy done(animation, &QAbstractAnimation::finished);
    ASSERT_TRUE(done.wait());
  }

  bool wheel(QWidget* target, QPoint angle, const QPointingDevice* device) {
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), angle,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                      Qt::MouseEventNotSynthesized, device);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }

  FolderTabStrip strip_;
};

// The strip starts at offset 0, so only the forward arrow shows; the arrows' tooltips are fixed
// English strings.
TEST_F(FolderTabStripTest, ArrowsShowWhereTheRowExtendsAndPageStepsAreThreeQuarters) {
  EXPECT_FALSE(strip_.backArrow()->isVisible());
  EXPECT_TRUE(strip_.forwardArrow()->isVisible());
  EXPECT_EQ(strip_.forwardArrow()->toolTip(), "Scroll folders forward");
  EXPECT_EQ(strip_.backArrow()->toolTip(), "Scroll folders back");
  // The forward arrow is a 32 px column flush with the right edge at the strip's full height: 400
  // - 32 = 368.
  EXPECT_EQ(strip_.forwardArrow()->geometry(), QRect(368, 0, 32, strip_.height()));

  pressArrow(strip_.forwardArrow());
  // A page step is three quarters of the viewport width, rounded; a 336 px viewport, for example,
  // would step 252.
  EXPECT_EQ(bar()->value(), qRound(0.75 * viewportWidth()));
  EXPECT_TRUE(strip_.backArrow()->isVisible());
  EXPECT_TRUE(strip_.forwardArrow()->isVisible());

  while (strip_.forwardArrow()->isVisible()) pressArrow(strip_.forwardArrow());
  // The last step is clamped to the maximum, so it may be shorter than a page.
  EXPECT_EQ(bar()->value(), bar()->maximum());  // never past the end
  EXPECT_TRUE(strip_.backArrow()->isVisible());

  const int end = bar()->value();
  pressArrow(strip_.backArrow());
  // A step back subtracts the same rounded page from the end offset.
  EXPECT_EQ(bar()->value(), end - qRound(0.75 * viewportWidth()));

  // New tabs (another selection) keep the offset.
  QList<QWidget*> tabs;
  for (int i = 0; i < 20; ++i)
    tabs.append(new FolderTab(Folder(i + 1, QStringLiteral("Folder %1").arg(i + 1), i), i == 5));
  // The offset is recorded before setTabs replaces all 20 widgets, this time with the sixth tab
  // passed true.
  const int offset = bar()->value();
  strip_.setTabs(tabs);
  EXPECT_EQ(bar()->value(), offset);
}

TEST_F(FolderTabStripTest, MouseWheelScrollsSidewaysAndIgnoresOtherDevices) {
  QWidget* tab = strip_.tabs().at(0);
  // Sent to a tab, not to the strip, yet it still scrolls; a negative y turn moves forward.
  EXPECT_TRUE(wheel(tab, {0, -120}, QPointingDevice::primaryPointingDevice()));  // down
  const int forward = bar()->value();
  EXPECT_GT(forward, 0);
  // A wheel turn sets the offset at once, so no animation is left behind.
  EXPECT_FALSE(strip_.state()->animation());  // at once, no animation
  EXPECT_TRUE(wheel(&strip_, {0, 120}, QPointingDevice::primaryPointingDevice()));  // up
  EXPECT_EQ(bar()->value(), 0);
  // At the start, a further turn up does nothing and is not taken.
  EXPECT_FALSE(wheel(&strip_, {0, 120}, QPointingDevice::primaryPointingDevice()));

  QPointingDevice touchpad(
      "touchpad", 4711, QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger,
      QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 2, 0);
  // Wheel events from a touchpad are refused and not accepted, so the offset stays at 0.
  EXPECT_FALSE(wheel(tab, {0, -120}, &touchpad));
  EXPECT_EQ(bar()->value(), 0);

  // Right to left, the turn is reversed.
  strip_.setLayoutDirection(Qt::RightToLeft);
  // In right-to-left layout, at offset 0 a down turn has nowhere to go, and an up turn scrolls
  // forward.
  EXPECT_FALSE(wheel(tab, {0, -120}, QPointingDevice::primaryPointingDevice()));
  EXPECT_TRUE(wheel(tab, {0, 120}, QPointingDevice::primaryPointingDevice()));
  EXPECT_GT(bar()->value(), 0);
  // The back arrow moves to the right edge in right-to-left layout.
  EXPECT_EQ(strip_.backArrow()->geometry().right(), strip_.width() - 1);
}

// With no tabs, the size hint is only the 12 px of padding, and nothing overflows, so the forward
// arrow stays hidden.
TEST_F(FolderTabStripTest, EmptyStripIsOnlyItsPadding) {
  strip_.setTabs({});
  EXPECT_EQ(strip_.sizeHint().height(), 12);
  EXPECT_FALSE(strip_.forwardArrow()->isVisible());
}

// A click counts as a tap, while a press held until longPressed fires does not also emit tapped
// when it is released.
TEST(FolderTab, TapAndLongPress) {
  FolderTab tab(Folder(3, "Work", 0), true);
  tab.resize(tab.sizeHint());
  tab.show();
  QSignalSpy taps(&tab, &FolderTab::tapped);
  QSignalSpy holds(&tab, &FolderTab::longPressed);
  QTest::mouseClick(&tab, Qt::LeftButton);
  EXPECT_EQ(taps.count(), 1);
  QTest::mousePress(&tab, Qt::LeftButton);
  ASSERT_TRUE(holds.wait());
  QTest::mouseRelease(&tab, Qt::LeftButton);
  EXPECT_EQ(taps.count(), 1);
  EXPECT_EQ(holds.count(), 1);
}

}  // namespace
}  // namespace quillet
