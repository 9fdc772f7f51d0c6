// The tray icon in this process, docked in the test desktop's tray.
#include <gtest/gtest.h>

#include <QSystemTrayIcon>

#include "core/wait.h"
#include "host/linux/tray_icon.h"

namespace quillet::host {
namespace {

class TrayAnimationTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
      GTEST_SKIP() << "needs the test desktop's tray (./quillet test starts it)";
  }
};

TEST_F(TrayAnimationTest, OneRunStepsThroughThreeFramesAndRests) {
  TrayIcon tray([] { return false; });
  ASSERT_TRUE(tray.add());
  ASSERT_TRUE(waitUntil([&] { return tray.isShown(); }));

  tray.rotate();
  EXPECT_EQ(tray.animationFrame(), 1) << "the first frame shows at once";
  tray.rotate();  // a second rotate during the run changes nothing
  EXPECT_EQ(tray.animationFrame(), 1);
  ASSERT_TRUE(waitUntil([&] { return tray.animationFrame() == 2; }));
  tray.setLight(true);  // the scheme changes during the run
  EXPECT_TRUE(tray.isLight());
  EXPECT_EQ(tray.animationFrame(), 2);
  ASSERT_TRUE(waitUntil([&] { return tray.animationFrame() == 3; }));
  ASSERT_TRUE(waitUntil([&] { return tray.animationFrame() == 0; }));

  tray.rotate();  // a new run after the last one ended
  EXPECT_EQ(tray.animationFrame(), 1);
  ASSERT_TRUE(waitUntil([&] { return tray.animationFrame() == 0; }));
}

TEST(TrayIcons, FramesExistForBothSets) {
  TrayIcon tray([] { return false; });
  for (const bool light : {false, true})
    for (int frame = 0; frame < 4; ++frame) {
      const QIcon icon = tray.iconFor(light, frame);
      ASSERT_FALSE(icon.isNull()) << light << frame;
      EXPECT_FALSE(icon.pixmap(22).toImage().isNull());
    }
  // Frames differ from the rest icon: the animation shows something.
  EXPECT_NE(tray.iconFor(false, 0).pixmap(22).toImage(),
            tray.iconFor(false, 1).pixmap(22).toImage());
  EXPECT_NE(tray.iconFor(false, 0).pixmap(22).toImage(),
            tray.iconFor(true, 0).pixmap(22).toImage());
}

// Run on a display without a tray (the offscreen one).
TEST(TrayWithoutTray, RotateWithoutAShownIconEndsAtOnce) {
  TrayIcon tray([] { return false; });
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray is there";
  EXPECT_FALSE(tray.add());
  EXPECT_TRUE(tray.isWanted());
  tray.rotate();
  EXPECT_EQ(tray.animationFrame(), 0);
}

TEST(TrayWithoutTray, AddingAgainTakesTheSchemeOfThatMoment) {
  bool panelIsLight = false;
  TrayIcon tray([&] { return panelIsLight; });
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray is there";
  EXPECT_FALSE(tray.add());
  EXPECT_FALSE(tray.isLight());
  // The scheme changes while no tray shows the icon: nothing can follow it.
  panelIsLight = true;
  tray.setLight(true);
  EXPECT_FALSE(tray.isLight());
  // A tray comes back: the icon is added in the light set.
  tray.trayAppeared();
  EXPECT_TRUE(tray.isLight());
  panelIsLight = false;
  tray.add();
  EXPECT_FALSE(tray.isLight());
}

}  // namespace
}  // namespace quillet::host
