// The thumbnail of an image clip: what it shows for each outcome of its load,
// and when it loads again.
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/image/image_load.h"
#include "app/image/image_local_cache.h"
#include "app/ui/image/image_thumbnail.h"
#include "app/ui/image/thumbnail_picture.h"
#include "app/ui/support/theme.h"
#include "core/wait.h"
#include "tests/app/ui/image/scripted_image_load.h"
#include "tests/support/temp_env.h"

namespace quillet {
namespace {

using test::ScriptedLoad;
using test::threeStripesWebp;

// Builds an image clip whose content is "image:" plus the id, at a fixed timestamp; key and byte
// size stay missing unless given, so cases can differ in only those two thumbnail fields.
Clip imageClip(const QString& id, std::optional<QString> key = std::nullopt,
               std::optional<qint64> byteSize = std::nullopt) {
  return Clip({.content = QString(QStringLiteral("image:") + id),
               .timestamp = 1000,
               .payloadType = Clip::kPayloadImage,
               .imageId = id,
               .imageThumbnailStorageKey = key,
               .imageThumbnailByteSize = byteSize});
}

// Returns false if waitUntil gives up with the load still running, which is why every caller
// asserts on it before reading the state.
bool settled(const ThumbnailPicture& picture) {
  return waitUntil([&] { return !picture.isLoading(); });
}

// Integer halves of the size: for the 144x144 picture this reads pixel (72, 72), inside the green
// stripe.
QColor centre(const QImage& image) {
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each case gets its own ScriptedLoad and picture, so its one load is pending call 0. While the
// load runs the state is kPlaceholder, and picture() is null in every outcome but kPicture.
TEST(ThumbnailPictureTest, ShowsWhatItsLoadGave) {
  struct Case {
    const char* name;
    std::function<void(ScriptedLoad&)> finish;
    ThumbnailPicture::State state;
  };
  // An answer of nothing is not a failure: it ends in kPlaceholder. A thrown error and bytes that
  // do not decode both end in kFailed.
  const QList<Case> cases = {
      {"bytes", [](ScriptedLoad& l) { l.answer(threeStripesWebp(300, 120)); },
       ThumbnailPicture::State::kPicture},
      {"nothing", [](ScriptedLoad& l) { l.answer(std::nullopt); },
       ThumbnailPicture::State::kPlaceholder},
      {"failure", [](ScriptedLoad& l) { l.fail(); }, ThumbnailPicture::State::kFailed},
      {"undecodable bytes",
       [](ScriptedLoad& l) { l.answer(QByteArray("RIFF\x10\0\0\0WEBPVP8 junk")); },
       ThumbnailPicture::State::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLoad load;
    // 72 is the side in logical pixels; at a device pixel ratio of 2 it gives the 144x144 image
    // checked below.
    ThumbnailPicture picture(load.load(), 72);
    picture.setClip(imageClip("a"));
    EXPECT_TRUE(picture.isLoading());
    EXPECT_EQ(picture.state(), ThumbnailPicture::State::kPlaceholder);
    c.finish(load);
    ASSERT_TRUE(settled(picture));
    EXPECT_EQ(picture.state(), c.state);
    EXPECT_EQ(picture.picture().isNull(), c.state != ThumbnailPicture::State::kPicture);
  }
}

// Worked numbers: the 300x100 picture covering a 144-pixel square scales by 1.44 to 432x144.
// Keeping the centred 144 columns leaves columns 144 to 287, which is exactly the scaled green
// stripe.
TEST(ThumbnailPictureTest, PictureCoversTheSquareWithRoundedCorners) {
  ScriptedLoad load;
  ThumbnailPicture picture(load.load(), 72);
  picture.setDevicePixelRatio(2);
  picture.setClip(imageClip("a"));
  load.answer(threeStripesWebp(300, 100));
  ASSERT_TRUE(settled(picture));

  const QImage image = picture.picture();
  EXPECT_EQ(image.size(), QSize(144, 144));
  EXPECT_EQ(image.devicePixelRatio(), 2);
  // Only the green middle third of the wide picture is left, filling the
  // square from edge to edge; the corners outside the radius are clear.
  const QColor middle = centre(image);
  EXPECT_GT(middle.green(), 200);
  EXPECT_LT(middle.red(), 60);
  // Points two pixels inside the left and right edges at mid height lie beyond the reach of the
  // rounded corners, so they must be green if the crop reaches the edges.
  const QColor leftEdge = image.pixelColor(2, 72);
  const QColor rightEdge = image.pixelColor(141, 72);
  EXPECT_GT(leftEdge.green(), 200);
  EXPECT_GT(rightEdge.green(), 200);
  // (0, 0) and (143, 143) are the outermost corner pixels, outside the corner radius.
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(143, 143).alpha(), 0);
}

// Only the image id, the thumbnail key and the byte size start a new load; priority, timestamp and
// title do not. An empty key counts as different from a missing one.
TEST(ThumbnailPictureTest, LoadsAgainOnlyForOtherImageFields) {
  struct Case {
    const char* name;
    Clip next;
    bool loads;
  };
  // Has all three image fields set, so each case can change or remove exactly one of them.
  const Clip shown = imageClip("a", QStringLiteral("users/u/images/a_thumb.webp"), 900);
  const QList<Case> cases = {
      {"title, pin and timestamp",
       shown.copyWith({.priority = 1, .timestamp = 5, .title = QStringLiteral("Holiday")}), false},
      {"same fields in a new clip",
       imageClip("a", QStringLiteral("users/u/images/a_thumb.webp"), 900), false},
      {"image id", imageClip("b", QStringLiteral("users/u/images/a_thumb.webp"), 900), true},
      {"thumbnail key", shown.copyWith({.imageThumbnailStorageKey = QStringLiteral("other")}),
       true},
      {"key now missing", shown.copyWith({.imageThumbnailStorageKey = nullptr}), true},
      {"key empty instead of missing",
       imageClip("a", QString(), 900).copyWith({.imageThumbnailStorageKey = QString()}), true},
      {"byte size", shown.copyWith({.imageThumbnailByteSize = 901}), true},
      {"byte size now missing", shown.copyWith({.imageThumbnailByteSize = nullptr}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLoad load;
    ThumbnailPicture picture(load.load(), 72);
    picture.setClip(shown);
    load.answer(threeStripesWebp(90, 90));
    ASSERT_TRUE(settled(picture));
    // Created after the first load settles, so it counts only what the second setClip emits.
    QSignalSpy changed(&picture, &ThumbnailPicture::changed);

    picture.setClip(c.next);
    // calls records every load started; the first one comes from setClip(shown).
    EXPECT_EQ(load.calls.size(), c.loads ? 2 : 1);
    EXPECT_EQ(picture.clip(), c.next);
    if (c.loads) EXPECT_EQ(load.calls.last(), c.next);
    // Until the new load ends, the old picture stays.
    EXPECT_EQ(picture.state(), ThumbnailPicture::State::kPicture);
    EXPECT_EQ(changed.count(), 0);
  }
}

// Pending calls are indexed in start order: 0 for "a", 1 for "b", 2 for "c". Answering 2 shows its
// picture, and the later failure of 1 must not replace it because "c" is the newest.
TEST(ThumbnailPictureTest, OnlyTheNewestLoadCounts) {
  ScriptedLoad load;
  ThumbnailPicture picture(load.load(), 72);
  picture.setClip(imageClip("a"));
  load.fail(0);
  ASSERT_TRUE(settled(picture));
  ASSERT_EQ(picture.state(), ThumbnailPicture::State::kFailed);

  // The failure placeholder stays while the next two loads run; the older of
  // them ends last and is dropped.
  picture.setClip(imageClip("b"));
  picture.setClip(imageClip("c"));
  EXPECT_EQ(picture.state(), ThumbnailPicture::State::kFailed);
  load.answer(threeStripesWebp(60, 60), 2);
  ASSERT_TRUE(settled(picture));
  EXPECT_EQ(picture.state(), ThumbnailPicture::State::kPicture);
  load.fail(1);
  // Delivers anything the late failure queued before the state is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(picture.state(), ThumbnailPicture::State::kPicture);
}

// The load for "a" is still pending in ScriptedLoad when the picture is deleted; the test passes
// if answering it afterwards does nothing.
TEST(ThumbnailPictureTest, ResultAfterTheOwnerWentIsDropped) {
  ScriptedLoad load;
  auto* picture = new ThumbnailPicture(load.load(), 72);
  picture->setClip(imageClip("a"));
  delete picture;
  load.answer(threeStripesWebp(60, 60));  // must not touch the deleted object
  QCoreApplication::processEvents();
}

// The app's load over a real cache: a cached thumbnail shows; one neither
// cached nor in the cloud shows the placeholder for good.
TEST(ThumbnailPictureTest, LoadsThroughTheLocalCache) {
  test::TempHome home;
  const ImageLocalCache cache;
  const QString cached = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
  // Waits for the save to finish, so the hit load below finds the thumbnail in the cache.
  waitFor(cache.save(cached, ImageVariant::thumbnail, threeStripesWebp(90, 90)));
  // Captures the cache by value; each call builds a service over that same cache.
  const ImageServiceFactory services = [cache] {
    return ImageClipSyncService(FirebaseImageStorage(), cache, ImageProcessor());
  };

  ThumbnailPicture hit(thumbnailLoad(services), 72);
  hit.setClip(imageClip(cached));
  ASSERT_TRUE(settled(hit));
  EXPECT_EQ(hit.state(), ThumbnailPicture::State::kPicture);

  ThumbnailPicture miss(thumbnailLoad(services), 72);
  // An id never saved to the cache; the load answers nothing, so the state is kPlaceholder rather
  // than kFailed.
  miss.setClip(imageClip(QStringLiteral("92eb5ffee6ae2fec3ad71c777531578f")));
  ASSERT_TRUE(settled(miss));
  EXPECT_EQ(miss.state(), ThumbnailPicture::State::kPlaceholder);
}

// What the widget paints: grabbed from the screen as a user would see it.
TEST(ImageThumbnailTest, LoadsWhenFirstShownAndPaintsEachState) {
  ScriptedLoad load;
  QWidget window;
  // Created with "a" while the window is hidden and then switched to "b": no load starts before
  // the widget is shown, and the first one is for the latest clip.
  auto* thumbnail = new ImageThumbnail(load.load(), imageClip("a"), 72, &window);
  thumbnail->move(10, 10);
  thumbnail->setClip(imageClip("b"));
  EXPECT_TRUE(load.calls.isEmpty());
  window.show();
  ASSERT_EQ(load.calls.size(), 1);
  EXPECT_EQ(load.calls[0], imageClip("b"));
  EXPECT_EQ(thumbnail->size(), QSize(72, 72));

  const Theme theme = Theme::toolkitDefault();
  const auto grabbed = [&] { return thumbnail->grab().toImage(); };
  // The placeholder: light grey, with the icon in mid grey in its centre.
  QImage placeholder = grabbed();
  // (10, 36) is at mid height near the left edge, inside the rounded square; (0, 0) is outside the
  // corner, where the window background shows through.
  EXPECT_EQ(placeholder.pixelColor(10, 36), theme.placeholder);
  EXPECT_EQ(placeholder.pixelColor(0, 0).rgb(), window.palette().color(QPalette::Window).rgb());
  // The centre 24x24 square (24 to 47 on each axis). The icon counts as drawn if any pixel in it
  // has exactly the icon colour.
  const QImage icon = placeholder.copy(24, 24, 24, 24);
  bool iconDrawn = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) iconDrawn |= icon.pixelColor(x, y) == theme.placeholderIcon;
  EXPECT_TRUE(iconDrawn);

  // Ends pending call 0, the load for "b".
  load.answer(threeStripesWebp(240, 80));
  ASSERT_TRUE(settled(*thumbnail->picture()));
  EXPECT_GT(centre(grabbed()).green(), 200);

  thumbnail->setClip(imageClip("c"));
  // Call 1 is the load started by setClip("c").
  load.fail(1);
  ASSERT_TRUE(settled(*thumbnail->picture()));
  const QImage failed = grabbed();
  EXPECT_EQ(failed.pixelColor(10, 36), theme.placeholder);
  EXPECT_NE(failed.copy(24, 24, 24, 24), icon) << "the failure icon differs from the image icon";
}

}  // namespace
}  // namespace quillet
