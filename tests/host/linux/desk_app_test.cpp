// Quillet as a user meets it: the real quillet_desk with the real app module
// on the test desktop (Xvfb with a tray). The tests only act and look from
// outside the process: texts and images go onto the clipboard with xclip, the
// pointer and the keyboard are xdotool's, and what the program did is read
// back from the clipboard, from its windows' geometry, from its database file
// (read-only, beside the running program) and from the lines its development
// build writes to standard error.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "tests/host/linux/desktop_host.h"
#include "tests/host/linux/installed_desk.h"

namespace quillet::test {
namespace {

using namespace std::chrono_literals;

// Where the pop-up's parts are, from its top-left corner: the search row is
// 50 pixels high; the first row starts below it, a divider, the folder strip
// (empty: no folders) and another divider, and is at least 60 pixels high.
constexpr int kSearchFieldY = 25;
constexpr int kFirstRowY = 95;

QByteArray clipboard(const char* target) {
  return runTool("xclip", {"-o", "-selection", "clipboard", "-t", target});
}

// The picture copied in: flat blocks, 16-pixel aligned, in greys and two
// colours, so that it survives the lossy WebP the clip is kept in.
QImage blockImage() {
  QImage image(96, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(0, 0, 32, 16, Qt::black);
  painter.fillRect(32, 16, 32, 32, QColor(128, 128, 128));
  painter.fillRect(0, 32, 32, 32, QColor(200, 30, 30));
  painter.fillRect(64, 0, 32, 32, QColor(30, 60, 200));
  return image;
}

// Whether `copy` shows the same picture as `original`: the same size, and
// every pixel whose 5 x 5 neighbourhood is one flat colour in the original
// within 4 levels per channel of it. Edges are left out: the colour planes of
// a lossy WebP are kept at half resolution, which blurs them a little. A
// picture that is scaled, moved, cropped, mirrored or has its red and blue
// swapped fails.
testing::AssertionResult samePicture(const QImage& original, const QImage& copy) {
  if (copy.size() != original.size())
    return testing::AssertionFailure() << "size " << copy.width() << "x" << copy.height()
                                       << ", not " << original.width() << "x" << original.height();
  int compared = 0;
  for (int y = 2; y < original.height() - 2; ++y)
    for (int x = 2; x < original.width() - 2; ++x) {
      const QRgb wanted = original.pixel(x, y);
      bool flat = true;
      for (int dy = -2; dy <= 2 && flat; ++dy)
        for (int dx = -2; dx <= 2 && flat; ++dx) flat = original.pixel(x + dx, y + dy) == wanted;
      if (!flat) continue;
      ++compared;
      const QRgb got = copy.pixel(x, y);
      if (std::abs(qRed(got) - qRed(wanted)) > 4 || std::abs(qGreen(got) - qGreen(wanted)) > 4 ||
          std::abs(qBlue(got) - qBlue(wanted)) > 4)
        return testing::AssertionFailure() << "pixel " << x << "," << y << " is #" << std::hex
                                           << (got & 0xffffff) << ", not #" << (wanted & 0xffffff);
    }
  if (compared < original.width() * original.height() / 2)
    return testing::AssertionFailure() << "too few flat pixels to compare";
  return testing::AssertionSuccess();
}

class DeskAppTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }

  void TearDown() override {
    if (HasFailure() && desk_)
      std::fprintf(stderr, "---- quillet_desk's standard error:\n%s\n",
                   desk_->standardError().constData());
  }

  // Starts the program for a user of that language (a POSIX locale name such
  // as de_DE) and waits until it takes in what is copied: a probe text is
  // offered, again if need be, until the database holds it.
  void start(const QString& language = QStringLiteral("en_US")) {
    desk_ = std::make_unique<InstalledDesk>(QStringLiteral(QUILLET_APP_MODULE));
    restart(language);
    int probe = 0;
    ASSERT_TRUE(pollUntil([&] {
      if (!desk_->isRunning()) return true;
      const QString text = QStringLiteral("probe %1").arg(++probe);
      clipboard_.offer("UTF8_STRING", text.toUtf8());
      return pollUntil([&] { return top().content == text; }, 500ms);
    })) << "the program took in no clipboard change";
    ASSERT_TRUE(desk_->isRunning());
  }

  // Starts the installed program again, over the history it has.
  void restart(const QString& language = QStringLiteral("en_US")) {
    desk_->start({"LANGUAGE=" + language, "LANG=" + language + ".UTF-8", "LC_ALL="}, {}, true);
  }

  // Changes the database while the program is not running.
  void editDatabase(const char* sql) {
    ASSERT_FALSE(desk_->isRunning());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(desk_->databasePath().toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  QList<StoredClip> storedClips() const { return desk_->storedClips(); }
  StoredClip top() const { return storedClips().value(0); }

  // Offers a text as another program would and waits until it is stored.
  void copyText(const QString& text) {
    ASSERT_TRUE(clipboard_.offer("UTF8_STRING", text.toUtf8()));
    ASSERT_TRUE(pollUntil([&] { return top().content == text; })) << text.toStdString();
  }

  // How often the program has read this text from the clipboard so far.
  int timesRead(const QString& text) const {
    return int(desk_->standardError().count(("new clipboard data: " + text + "\n").toUtf8()));
  }

  // Opens the pop-up and waits until its list shows rows (it may still be
  // loading right after the start); its rectangle.
  QRect openPopup() {
    const QRect popup = test::openPopup();
    if (popup.isEmpty()) return {};
    const QString window = QString::number(visibleWindows("QuilletTrayPopup").value(0));
    // Something drawn across the first row's middle: its text.
    pollUntil([&] {
      const QImage shot = QImage::fromData(runTool("import", {"-window", window, "png:-"}));
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, kFirstRowY - 10)) < 128 ||
            qGray(shot.pixel(x, kFirstRowY + 10)) < 128)
          return true;
      return false;
    });
    return popup;
  }

  // Clicks the first row and waits until the clipboard has something new
  // (the row's tap waits out the double-click time first).
  void clickFirstRow(const QRect& popup, const char* target = "UTF8_STRING") {
    const QByteArray before = clipboard(target);
    clickAt(popup.topLeft() + QPoint(popup.width() / 2, kFirstRowY), 1);
    pollUntil([&] { return clipboard(target) != before; }, 10s);
  }

  std::unique_ptr<InstalledDesk> desk_;
  ClipboardOffers clipboard_;
};

// A photo-like picture: smooth colours, for the screenshot.
QImage gradientImage() {
  QImage image(320, 200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(40 + x * 200 / 320, 90 + y * 120 / 200, 200 - x * 120 / 320));
  return image;
}

// Leaves build/<preset>/artifacts/clip_list.png: the pop-up with text and
// image clips, one pinned and one with tags, for a reviewer to look at.
TEST_F(DeskAppTest, ScreenshotOfThePopupAndTheContextMenuAtThePointer) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(clipboard_.offer("image/png", pngOf(gradientImage())));
  ASSERT_TRUE(pollUntil([&] { return top().payloadType == 1; }));
  ASSERT_NO_FATAL_FAILURE(
      copyText("Ideas for the launch: short video, a blog post and a "
               "newsletter to everyone who signed up last year"));
  ASSERT_NO_FATAL_FAILURE(copyText("https://example.com/quarterly-report"));
  ASSERT_TRUE(clipboard_.offer("image/png", pngOf(blockImage())));
  ASSERT_TRUE(pollUntil([&] { return top().payloadType == 1; }));
  ASSERT_NO_FATAL_FAILURE(copyText("Meeting at 10:30 in room 4"));
  clipboard_.end();

  // Tags come only from other devices: they are written while the program
  // is not running, and the probes go.
  QRect popup = openPopup();
  ASSERT_FALSE(popup.isEmpty());
  openMenuAt(popupMenuButton(popup), 1);
  runTool("xdotool", {"key", "--clearmodifiers", "Up", "Return"});
  ASSERT_EQ(desk_->waitForExit(), 0);
  ASSERT_NO_FATAL_FAILURE(editDatabase(
      "DELETE FROM Clip WHERE content LIKE 'probe %';"
      "UPDATE Clip SET tags = 'launch, marketing, 2025' WHERE content LIKE 'Ideas%';"));
  restart();

  // The context menu opens with its top-left corner at the pointer.
  popup = openPopup();
  ASSERT_FALSE(popup.isEmpty());
  const QPoint rowPoint = popup.topLeft() + QPoint(popup.width() / 2, kFirstRowY);
  StoredClip meeting;
  ASSERT_TRUE(pollUntil([&] { return (meeting = top()).content.startsWith("Meeting"); }));
  const QRect menu = openMenuAt(rowPoint, 3);
  EXPECT_EQ(menu.topLeft(), rowPoint);
  // Copy, Pin, Edit, Delete: 48 pixels each.
  EXPECT_GE(menu.height(), 4 * 48);
  runTool("xdotool", {"key", "--clearmodifiers", "Down", "Down", "Return"});
  ASSERT_TRUE(pollUntil([&] { return top().priority == 1; }));
  EXPECT_EQ(top().content, meeting.content);

  // Away from the rows, so that none is hovered; then wait until the pop-up
  // has drawn the change.
  runTool("xdotool", {"mousemove", "10", "400"});
  const unsigned long window = visibleWindows("QuilletTrayPopup").value(0);
  ASSERT_NE(window, 0u);
  QDir().mkpath(QStringLiteral(QUILLET_ARTIFACT_DIR));
  const QString shot = QStringLiteral(QUILLET_ARTIFACT_DIR "/clip_list.png");
  QByteArray last;
  EXPECT_TRUE(pollUntil([&] {
    runTool("import", {"-window", QString::number(window), shot});
    QFile file(shot);
    const QByteArray now = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return !now.isEmpty() && std::exchange(last, now) == now;
  }));
}

TEST_F(DeskAppTest, TheNewestTextIsOnTopAndACopyBackIsNotStoredAgain) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(copyText("older text"));
  ASSERT_NO_FATAL_FAILURE(copyText("newest text"));
  // The owner goes: the clipboard is empty, and what the click puts there
  // can come only from the list.
  clipboard_.end();
  ASSERT_TRUE(pollUntil([] { return clipboard("UTF8_STRING").isEmpty(); }));
  const QList<StoredClip> before = storedClips();

  const QRect popup = openPopup();
  ASSERT_FALSE(popup.isEmpty());
  clickFirstRow(popup);
  EXPECT_EQ(QString::fromUtf8(clipboard("UTF8_STRING")), "newest text");

  // The program sees its own copy come in and leaves the list as it was.
  EXPECT_TRUE(pollUntil([&] { return timesRead("newest text") == 2; }));
  EXPECT_EQ(storedClips(), before);
}

TEST_F(DeskAppTest, ASearchBringsTheMatchToTheFirstRow) {
  ASSERT_NO_FATAL_FAILURE(start());
  for (const char* text : {"alpha one", "Beta two", "gamma three"})
    ASSERT_NO_FATAL_FAILURE(copyText(text));
  clipboard_.end();
  const QRect popup = openPopup();
  ASSERT_FALSE(popup.isEmpty());

  clickAt(popup.topLeft() + QPoint(popup.width() / 3, kSearchFieldY), 1);
  runTool("xdotool", {"type", "--delay", "20", "bETA"});
  clickFirstRow(popup);
  EXPECT_EQ(QString::fromUtf8(clipboard("UTF8_STRING")), "Beta two");
}

TEST_F(DeskAppTest, AnImageComesBackFromTheListWithItsPixels) {
  ASSERT_NO_FATAL_FAILURE(start());
  const QImage picture = blockImage();
  ASSERT_TRUE(clipboard_.offer("image/png", pngOf(picture)));
  ASSERT_TRUE(pollUntil([&] { return top().payloadType == 1; }));
  clipboard_.end();

  const QRect popup = openPopup();
  ASSERT_FALSE(popup.isEmpty());
  clickFirstRow(popup, "image/png");
  const QImage copied = QImage::fromData(clipboard("image/png"), "PNG");
  ASSERT_FALSE(copied.isNull());
  EXPECT_TRUE(samePicture(picture.convertToFormat(QImage::Format_RGB32),
                          copied.convertToFormat(QImage::Format_RGB32)));
  // As a bitmap too, for the programs that take only that.
  const QImage bitmap = QImage::fromData(clipboard("image/bmp"), "BMP");
  EXPECT_TRUE(samePicture(picture.convertToFormat(QImage::Format_RGB32),
                          bitmap.convertToFormat(QImage::Format_RGB32)));
}

// The main menu is the one place whose texts show in a window of their own:
// its width follows its longest label ("Setting", "Einstellungen", "設定").
TEST_F(DeskAppTest, TheMainMenuSpeaksTheUsersLanguageAndQuitEndsWithZero) {
  QMap<QString, int> widths;
  for (const QString language : {"en_US", "de_DE", "zh_TW"}) {
    SCOPED_TRACE(language.toStdString());
    ASSERT_NO_FATAL_FAILURE(start(language));
    const QRect popup = openPopup();
    ASSERT_FALSE(popup.isEmpty());
    const QRect menu = openMenuAt(popupMenuButton(popup), 1);
    ASSERT_FALSE(menu.isEmpty());
    // Three items of 48 pixels.
    EXPECT_GE(menu.height(), 3 * 48);
    widths[language] = menu.width();
    // Quit is the last item.
    runTool("xdotool", {"key", "--clearmodifiers", "Up", "Return"});
    EXPECT_EQ(desk_->waitForExit(), 0);
  }
  EXPECT_GT(widths["de_DE"], widths["en_US"]);
  EXPECT_LT(widths["zh_TW"], widths["en_US"]);
}

// However the program is ended as a user or a desktop session ends it, it
// ends as its Quit does: the edit page open over the list saves what was
// typed into it, every write reaches the database, the database is closed
// (its write-ahead log merged and removed) and the exit code is 0.
TEST_F(DeskAppTest, AnEditIsStoredHoweverTheProgramIsEnded) {
  struct Way {
    const char* name;
    std::function<void(InstalledDesk&)> end;
  };
  const QList<Way> ways = {
      {"the tray menu's Quit",
       [](InstalledDesk&) {
         ASSERT_FALSE(openMenuAt(trayIconRect().center(), 3).isEmpty());
         runTool("xdotool", {"key", "--clearmodifiers", "Up", "Return"});
       }},
      {"SIGTERM", [](InstalledDesk& desk) { desk.sendSignal(SIGTERM); }},
      {"SIGINT", [](InstalledDesk& desk) { desk.sendSignal(SIGINT); }},
      {"SIGHUP", [](InstalledDesk& desk) { desk.sendSignal(SIGHUP); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(copyText("Meeting at 10"));
    clipboard_.end();

    // Edit, the third item of the row's context menu, opens the edit page;
    // a click into its content field puts the cursor there (which the page's
    // debug lines tell; the click is repeated until the page is open).
    const QRect popup = openPopup();
    ASSERT_FALSE(popup.isEmpty());
    ASSERT_FALSE(openMenuAt(popup.topLeft() + QPoint(popup.width() / 2, kFirstRowY), 3).isEmpty());
    runTool("xdotool", {"key", "--clearmodifiers", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(pollUntil([&] {
      clickAt(popup.topLeft() + QPoint(popup.width() / 2, popup.height() / 2), 1);
      return pollUntil(
          [&] { return desk_->standardError().contains("Clip page: content selection"); }, 1s);
    }));
    runTool("xdotool", {"key", "--clearmodifiers", "ctrl+End"});
    runTool("xdotool", {"type", "--delay", "50", " sharp"});
    ASSERT_TRUE(pollUntil(
        [&] { return desk_->standardError().contains("Clip page: content now 19 characters"); }));

    ASSERT_NO_FATAL_FAILURE(way.end(*desk_));
    EXPECT_EQ(desk_->waitForExit(), 0);
    // Looked at before the clips are read: a reader may leave a log of its own.
    EXPECT_FALSE(QFile::exists(desk_->databasePath() + "-wal"));
    const QList<StoredClip> clips = storedClips();
    EXPECT_TRUE(std::any_of(clips.begin(), clips.end(), [](const StoredClip& clip) {
      return clip.content == "Meeting at 10 sharp";
    }));
    EXPECT_FALSE(std::any_of(clips.begin(), clips.end(), [](const StoredClip& clip) {
      return clip.content == "Meeting at 10";
    }));
    if (HasFailure()) return;
  }
}

// A large photo-like picture: preparing it for the store takes a while.
QByteArray largePng() {
  return pngOf(gradientImage().scaled(2000, 2000));
}

// A copy made just before the program is ended is stored before it ends,
// however it is ended: a large image still being prepared when the session
// sends SIGTERM, a text still being read when the tray menu's Quit is
// chosen. The exit is clean.
TEST_F(DeskAppTest, ACopyMadeJustBeforeTheEndIsStoredBeforeItEnds) {
  const QByteArray png = largePng();
  struct Way {
    const char* name;
    const char* target;
    QByteArray data;
    QString content;  // of the clip it makes
    std::chrono::milliseconds before;
    bool trayQuit;
  };
  const QList<Way> ways = {
      {"an image, then SIGTERM", "image/png", png,
       "image:" +
           QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex()),
       150ms, false},
      {"a text, then the tray menu's Quit", "UTF8_STRING", QByteArray("copied just before Quit"),
       QStringLiteral("copied just before Quit"), 20ms, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_NO_FATAL_FAILURE(start());
    // The menu is open and Quit chosen before the copy, so that the
    // Return that quits follows it closely.
    if (way.trayQuit) {
      ASSERT_FALSE(openMenuAt(trayIconRect().center(), 3).isEmpty());
      runTool("xdotool", {"key", "--clearmodifiers", "Up"});
    }
    ASSERT_TRUE(clipboard_.offer(way.target, way.data));
    QThread::msleep(way.before.count());
    if (way.trayQuit)
      runTool("xdotool", {"key", "--clearmodifiers", "Return"});
    else
      desk_->sendSignal(SIGTERM);
    EXPECT_EQ(desk_->waitForExit(), 0);
    const QList<StoredClip> clips = storedClips();
    EXPECT_TRUE(std::any_of(clips.begin(), clips.end(),
                            [&](const StoredClip& clip) { return clip.content == way.content; }));
    clipboard_.end();
    if (HasFailure()) return;
  }
}

// While the program waits at its end for a copy to be stored, a second
// signal ends it at once, as the signal's own action does.
TEST_F(DeskAppTest, ASecondSignalWhileTheEndWaitsEndsTheProgramAtOnce) {
  const QByteArray png = largePng();
  const std::pair<int, int> signalPairs[] = {
      {SIGTERM, SIGTERM}, {SIGINT, SIGHUP}, {SIGHUP, SIGINT}};
  for (const auto& [first, second] : signalPairs) {
    SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(clipboard_.offer("image/png", png));
    QThread::msleep(150);
    desk_->sendSignal(first);
    QThread::msleep(50);
    desk_->sendSignal(second);
    desk_->waitForExit();
    EXPECT_TRUE(desk_->endedBySignal());
    clipboard_.end();
    if (HasFailure()) return;
  }
}

// A history with a damaged page: the list shows its error, and a copy is
// refused (the user is told it could not be stored) rather than written
// into the file, which stays byte for byte as it was.
TEST_F(DeskAppTest, ACopyIntoADamagedHistoryIsRefusedAndTheFileStaysAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Texts longer than a page: each clip has a page of its own in the clip
  // table. The oldest one's is damaged, which the list reads and a new
  // clip's insert does not touch.
  for (int i = 0; i < 12; ++i)
    ASSERT_NO_FATAL_FAILURE(
        copyText(QStringLiteral("clip %1 ").arg(i) + QString(6000, QChar('a' + i))));
  clipboard_.end();
  desk_->sendSignal(SIGTERM);
  ASSERT_EQ(desk_->waitForExit(), 0);

  qint64 page = 0;
  qint64 pageSize = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(desk_->databasePath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT pageno, (SELECT page_size FROM pragma_page_size) FROM dbstat "
                           "WHERE name = 'Clip' AND pagetype = 'leaf' ORDER BY path LIMIT 1",
                           -1, &statement, nullptr),
        SQLITE_OK);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      page = sqlite3_column_int64(statement, 0);
      pageSize = sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  ASSERT_GT(page, 1);
  QFile file(desk_->databasePath());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek((page - 1) * pageSize));
  file.write(QByteArray(pageSize, '\x5a'));
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray damaged = file.readAll();
  file.close();

  restart();
  ASSERT_TRUE(
      pollUntil([&] { return desk_->standardError().contains("Failed to read the clip list: "); }));
  ASSERT_TRUE(clipboard_.offer("UTF8_STRING", "copied into a damaged history"));
  EXPECT_TRUE(pollUntil(
      [&] { return desk_->standardError().contains("Failed to store clipboard text: "); }));
  clipboard_.end();
  desk_->sendSignal(SIGTERM);
  EXPECT_EQ(desk_->waitForExit(), 0);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll() == damaged) << "the file was changed";
}

// A text copied, and an image copied while the program reads the text, by
// an owner that answers every target with its PNG (as xclip does): the
// owner that offered the text has answered the program's request for the
// clipboard's targets, but the text would come from the image's owner. The
// program drops that read, and no text clip ever holds the PNG's bytes.
TEST_F(DeskAppTest, AnImageCopiedDuringTheTextReadIsNeverStoredAsText) {
  ASSERT_NO_FATAL_FAILURE(start());
  clipboard_.end();
  QProcess owner;
  // The program asks for the targets once for an image, then for the text.
  owner.start(QStringLiteral(SLOW_OWNER), {"switch", "2"});
  const auto stop = qScopeGuard([&] {
    owner.kill();
    owner.waitForFinished(5000);
  });
  ASSERT_TRUE(pollUntil(
      [&] { return owner.waitForReadyRead(50) || owner.state() == QProcess::NotRunning; }));
  ASSERT_EQ(owner.readLine(), "owned\n");
  // The image is taken in.
  ASSERT_TRUE(pollUntil([&] { return top().payloadType == 1; }));
  for (const StoredClip& clip : storedClips())
    EXPECT_TRUE(clip.payloadType == 1 || clip.content.startsWith("probe "))
        << clip.content.left(40).toStdString();
}

// An owner that offers an image it never gives (its converter hangs) and a
// text: the text is in the list about as soon as the host gives up waiting
// for the image, not after the app has asked again and again for an image
// that will not come.
TEST_F(DeskAppTest, TheTextOfAnOwnerThatNeverGivesItsImageIsStoredAtOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  clipboard_.end();
  const QString text = QStringLiteral("beside an image that never comes");
  const OwnerProgram owner(QStringLiteral(SLOW_OWNER), {"mute-image", text});
  ASSERT_TRUE(owner.owns());
  EXPECT_TRUE(pollUntil([&] { return top().content == text; }, 5s));
}

}  // namespace
}  // namespace quillet::test
