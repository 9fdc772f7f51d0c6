// The real quillet_desk on the test desktop (Xvfb with a tray), driven with
// xdotool and xclip and through the bridge module's channel calls.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include "core/wait.h"
#include "host/common/popup_placement.h"
#include "tests/host/linux/desktop_host.h"
#include "tests/host/linux/slow_x_link.h"
#include "tests/support/cloud_emulator.h"
#include "tests/support/temp_env.h"

namespace quillet::test {
namespace {

const QString kImage = "com.vessant.orrel.quillet.windows.image";
const QString kFeedback = "com.vessant.orrel.quillet.windows.feedback";

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }
  void offer(const QString& target, const QByteArray& data) {
    ASSERT_TRUE(clipboard_.offer(target, data));
  }

  ClipboardOffers clipboard_;
};

QByteArray bytesOf(const QJsonValue& value) {
  return QByteArray::fromBase64(value.toObject().value("$bytes").toString().toLatin1());
}

QJsonObject bytesValue(const QByteArray& bytes) {
  return QJsonObject{{"$bytes", QString::fromLatin1(bytes.toBase64())}};
}

// Waits until the window has the rectangle; a failure names where it is.
void expectPlacedAt(unsigned long window, const host::ScreenRect& expected) {
  const QRect wanted(expected.left, expected.top, expected.width(), expected.height());
  QRect shown;
  EXPECT_TRUE(waitUntil([&] { return (shown = windowGeometry(window)) == wanted; }))
      << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
}

// The test owner, owning the clipboard in the way the arguments say.
class HostileOwner : public OwnerProgram {
 public:
  explicit HostileOwner(const QStringList& arguments)
      : OwnerProgram(QStringLiteral(SLOW_OWNER), arguments) {}
};

// The size of the image in a reply to "readImage" (none: no image).
QSize imageSizeOf(const QJsonObject& reply) {
  return QImage::fromData(bytesOf(reply.value("result"))).size();
}

QImage testImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 7, y * 5, 99, 255));
  return image;
}

TEST_F(DesktopTest, ArgumentsReachTheAppAsUtf8) {
  // The third argument is made of bytes that are no UTF-8 at all.
  DesktopHost host({}, {}, {"--flag", "grüße", "\xff\xfe", ""});
  ASSERT_TRUE(host.isStarted());
  const QJsonArray arguments = host.request({{"op", "arguments"}}).value("arguments").toArray();
  QList<QByteArray> received;
  for (const QJsonValue& argument : arguments)
    received << QByteArray::fromBase64(argument.toString().toLatin1());
  EXPECT_EQ(received, (QList<QByteArray>{"--flag", "grüße", "", ""}));
}

TEST_F(DesktopTest, WithoutTheAppModuleTheProgramEndsWithOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLET_DESK), dir.filePath("quillet_desk")));
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  program.setProcessEnvironment(environment);
  program.start(dir.filePath("quillet_desk"), {});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
}

TEST_F(DesktopTest, TrayClickShowsThePopupNextToTheIconAndHidesIt) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QRect iconRect = trayIconRect();
  ASSERT_FALSE(iconRect.isEmpty());
  EXPECT_EQ(findWindow("QuilletTrayPopup", true), 0u) << "created hidden";

  clickAt(iconRect.center(), 1);
  unsigned long popup = 0;
  ASSERT_TRUE(waitUntil([&] { return (popup = findWindow("QuilletTrayPopup", true)) != 0; }));
  const QList<QByteArray> screen = runTool("xdotool", {"getdisplaygeometry"}).trimmed().split(' ');
  const auto expected =
      host::placePopupNearTray({iconRect.left(), iconRect.top(), iconRect.left() + iconRect.width(),
                                iconRect.top() + iconRect.height()},
                               {0, 0, screen.value(0).toInt(), screen.value(1).toInt()}, 96);
  ASSERT_TRUE(expected);
  expectPlacedAt(popup, *expected);

  clickAt(iconRect.center(), 1);
  EXPECT_TRUE(waitUntil([&] { return findWindow("QuilletTrayPopup", true) == 0; }));
}

TEST_F(DesktopTest, PopupHidesWhenAnotherWindowTakesTheFocus) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QRect iconRect = trayIconRect();
  ASSERT_FALSE(iconRect.isEmpty());
  clickAt(iconRect.center(), 1);
  unsigned long popup = 0;
  ASSERT_TRUE(waitUntil([&] { return (popup = findWindow("QuilletTrayPopup", true)) != 0; }));
  // It takes the focus when shown (no window manager does it here).
  ASSERT_TRUE(waitUntil(
      [&] { return runTool("xdotool", {"getwindowfocus"}).trimmed().toULong() == popup; }));
  const unsigned long panel = findWindow("panel", true);
  ASSERT_NE(panel, 0u);
  runTool("xdotool", {"windowfocus", QString::number(panel)});
  EXPECT_TRUE(waitUntil([&] { return findWindow("QuilletTrayPopup", true) == 0; }));
}

struct MenuCase {
  const char* language;
  const char* open;
  const char* quit;
};

class TrayMenuTest : public DesktopTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenuTest, MenuSpeaksTheUsersLanguageAndQuitEndsWithZero) {
  const MenuCase& c = GetParam();
  DesktopHost host({QStringLiteral("LANGUAGE=%1").arg(c.language),
                    QStringLiteral("LANG=%1.UTF-8").arg(c.language), "LC_ALL="});
  ASSERT_TRUE(host.isStarted());
  const QRect iconRect = trayIconRect();
  ASSERT_FALSE(iconRect.isEmpty());
  clickAt(iconRect.center(), 3);
  QJsonArray texts;
  ASSERT_TRUE(waitUntil([&] {
    texts = host.request({{"op", "menu"}}).value("texts").toArray();
    return !texts.isEmpty();
  }));
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0].toString(), QString::fromUtf8(c.open));
  EXPECT_EQ(texts[1].toString(), QString::fromUtf8(c.quit));

  runTool("xdotool", {"key", "--clearmodifiers", "Up", "Return"});
  EXPECT_EQ(host.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, TrayMenuTest,
                         testing::Values(MenuCase{"de_DE", "Quillet öffnen", "Beenden"},
                                         MenuCase{"zh_TW", "打開 Quillet", "結束"},
                                         MenuCase{"en_US", "Open Quillet", "Quit"}),
                         [](const testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.language);
                         });

TEST_F(DesktopTest, ReadImageGivesThePngUpToIend) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QByteArray png = pngOf(testImage(7, 5));
  offer("image/png", png + QByteArray(100, 'x'));
  const QJsonObject reply = host.call(kImage, "readImage", QJsonArray{1, 2});  // arguments ignored
  ASSERT_EQ(reply.value("kind").toString(), "success");
  EXPECT_EQ(bytesOf(reply.value("result")), png);
}

TEST_F(DesktopTest, ReadImageGivesABmpThroughTheBitmapRules) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  // A 2 x 2 BMP file with a version-4 header: the reply has a version-5 one.
  QByteArray dib(108, '\0');
  auto put32 = [&](QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  put32(dib, 0, 108);
  put32(dib, 4, 2);
  put32(dib, 8, 2);
  dib[12] = 1;
  dib[14] = 32;
  put32(dib, 16, 3);
  const QByteArray pixels("\x01\x02\x03\xff\x04\x05\x06\xff\x07\x08\x09\xff\x0a\x0b\x0c\xff", 16);
  QByteArray file("BM", 2);
  file += QByteArray(12, '\0');
  put32(file, 2, 14 + 108 + 16);
  put32(file, 10, 14 + 108);
  file += dib + pixels;
  offer("image/bmp", file);

  const QJsonObject reply = host.call(kImage, "readImage");
  ASSERT_EQ(reply.value("kind").toString(), "success");
  const QByteArray bmp = bytesOf(reply.value("result"));
  ASSERT_EQ(bmp.size(), 14 + 124 + 16);
  EXPECT_EQ(quint8(bmp[14]), 124);
  EXPECT_EQ(quint8(bmp[10]), 14 + 124);
  EXPECT_EQ(bmp.right(16), pixels);

  // A bitmap that claims more rows than it holds is no image.
  QByteArray cut = file;
  put32(cut, 14 + 8, 3);
  offer("image/bmp", cut);
  const QJsonObject refused = host.call(kImage, "readImage");
  EXPECT_EQ(refused.value("kind").toString(), "success");
  EXPECT_TRUE(refused.value("result").isNull());
}

TEST_F(DesktopTest, WrittenImageIsOfferedAndNotReadBack) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QByteArray png = pngOf(testImage(3, 2)) + QByteArray("trailing");
  QByteArray dib(124, '\0');
  dib[0] = char(124);
  dib[4] = 1;
  dib[8] = 1;
  dib[12] = 1;
  dib[14] = 32;
  dib[16] = 3;
  dib += QByteArray("\x10\x20\x30\xff", 4);
  const QJsonObject written = host.call(
      kImage, "writeImage", QJsonObject{{"png", bytesValue(png)}, {"dib", bytesValue(dib)}});
  ASSERT_EQ(written.value("kind").toString(), "success");
  EXPECT_TRUE(written.value("result").isNull());

  auto clipboard = [](const char* target) {
    return runTool("xclip", {"-o", "-selection", "clipboard", "-t", target});
  };
  EXPECT_EQ(clipboard("image/png"), png);
  EXPECT_EQ(clipboard("image/x-dib"), dib);
  const QByteArray bmp = clipboard("image/bmp");
  EXPECT_EQ(bmp.mid(14), dib);
  EXPECT_TRUE(bmp.startsWith("BM"));

  const QJsonObject read = host.call(kImage, "readImage");
  EXPECT_EQ(read.value("kind").toString(), "success");
  EXPECT_TRUE(read.value("result").isNull());

  // A bitmap the rules refuse (JPEG compressed) still goes on the clipboard
  // as it is; only the BMP file, whose header would be guesswork, is missing.
  QByteArray jpegDib = dib;
  jpegDib[16] = 4;
  const QJsonObject unusual = host.call(
      kImage, "writeImage", QJsonObject{{"png", bytesValue(png)}, {"dib", bytesValue(jpegDib)}});
  ASSERT_EQ(unusual.value("kind").toString(), "success");
  EXPECT_EQ(clipboard("image/x-dib"), jpegDib);
  EXPECT_EQ(clipboard("image/png"), png);
  const QByteArray targets = clipboard("TARGETS");
  EXPECT_TRUE(targets.contains("image/png")) << targets.constData();
  EXPECT_FALSE(targets.contains("image/bmp")) << targets.constData();
}

TEST_F(DesktopTest, OwnerThatDoesNotDeliverGivesClipboardErrorAndTheNextReadWorks) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QByteArray png = pngOf(testImage(4, 3));
  // One that never answers, and one that sends a byte every 1.2 s and so is
  // never silent for long.
  for (const QStringList& behaviour : {QStringList{"silent"}, QStringList{"trickle", "1200"}}) {
    const QString name = behaviour.first();
    QProcess owner;
    owner.start(QStringLiteral(SLOW_OWNER), behaviour);
    const auto stop = qScopeGuard([&] {
      owner.kill();
      owner.waitForFinished(5000);
    });
    ASSERT_TRUE(
        waitUntil([&] { return owner.canReadLine() || owner.state() == QProcess::NotRunning; }));
    ASSERT_EQ(owner.readLine(), "owned\n") << name.toStdString();

    const QJsonObject reply = host.call(kImage, "readImage");
    EXPECT_EQ(reply.value("kind").toString(), "error") << name.toStdString();
    EXPECT_EQ(reply.value("code").toString(), "Clipboard error") << name.toStdString();
    EXPECT_EQ(reply.value("message").toString(), "Unable to open clipboard") << name.toStdString();

    // The abandoned read leaves nothing behind that could spoil the next.
    owner.kill();
    owner.waitForFinished(5000);
    offer("image/png", png);
    const QJsonObject next = host.call(kImage, "readImage");
    ASSERT_EQ(next.value("kind").toString(), "success") << name.toStdString();
    EXPECT_EQ(bytesOf(next.value("result")), png) << name.toStdString();
  }
}

// "readText" asks only an owner that offers a text, and for its best text
// target; an owner that would answer any target (xclip with image/png
// answers every target with its PNG) is never asked for one.
TEST_F(DesktopTest, ReadTextAsksOnlyForOfferedTextTargets) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QJsonObject limit{{"limit", 1000}};
  const QByteArray text = QStringLiteral("gr\u00fc\u00dfe \U0001F600").toUtf8();
  offer("UTF8_STRING", text);
  QJsonObject reply = host.call(kImage, "readText", limit);
  ASSERT_EQ(reply.value("kind").toString(), "success");
  EXPECT_EQ(bytesOf(reply.value("result")), text);

  // STRING is Latin-1.
  offer("STRING", QByteArray("gr\xfc\xdf"));
  reply = host.call(kImage, "readText", limit);
  EXPECT_EQ(bytesOf(reply.value("result")), QStringLiteral("gr\u00fc\u00df").toUtf8());

  offer("image/png", pngOf(testImage(3, 3)));
  ASSERT_FALSE(runTool("xclip", {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"}).isEmpty());
  reply = host.call(kImage, "readText", limit);
  ASSERT_EQ(reply.value("kind").toString(), "success");
  EXPECT_TRUE(reply.value("result").isNull());

  offer("UTF8_STRING", QByteArray(1001, 'x'));
  reply = host.call(kImage, "readText", limit);
  EXPECT_EQ(reply.value("kind").toString(), "error");
  EXPECT_EQ(reply.value("code").toString(), "text_too_large");
  offer("UTF8_STRING", QByteArray(1000, 'x'));
  reply = host.call(kImage, "readText", limit);
  EXPECT_EQ(bytesOf(reply.value("result")), QByteArray(1000, 'x'));

  EXPECT_EQ(host.call(kImage, "readText").value("code").toString(), "bad_arguments");
}

// The limit counts the text as the host holds it: an owner that answers with
// a 32-bit property gives a C long (8 bytes) for each 4 bytes it sends,
// whether in one property or piece by piece.
TEST_F(DesktopTest, ReadTextLimitCountsThirtyTwoBitItemsAsTheyAreHeld) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  QByteArray held;
  for (int i = 0; i < 125; ++i) held += QByteArray("abcd\0\0\0\0", 8);
  struct Case {
    const char* items;
    const char* how;
    bool fits;
  } cases[] = {{"125", "whole", true},
               {"126", "whole", false},
               {"125", "incr", true},
               {"250", "incr", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.items) + " items " + c.how);
    HostileOwner owner({"wide", c.items, c.how});
    ASSERT_TRUE(owner.owns());
    const QJsonObject reply = host.call(kImage, "readText", QJsonObject{{"limit", 1000}});
    if (c.fits) {
      ASSERT_EQ(reply.value("kind").toString(), "success");
      EXPECT_EQ(bytesOf(reply.value("result")), held);
    } else {
      EXPECT_EQ(reply.value("kind").toString(), "error");
      EXPECT_EQ(reply.value("code").toString(), "text_too_large");
    }
  }
}

// Limits far past any text: 2^34, whose room counted in 32-bit units does
// not fit the 32 bits of a request, and 2^63 - 5, with which no buffer can
// have room for a text and the head of its message. A text is read all the
// same; but an owner that sends its text piece by piece without telling its
// size cannot be given room in advance and gets "Clipboard error". The host
// goes on, and what that owner still sends never reaches the next read.
TEST_F(DesktopTest, ReadTextWithALimitPastAnyBuffer) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  auto limitOf = [](const char* decimal) {
    return QJsonObject{{"limit", QJsonObject{{"$int64", decimal}}}};
  };
  const QJsonObject huge = limitOf("9223372036854775803");
  offer("UTF8_STRING", "short text");
  for (const QJsonObject& limit : {limitOf("17179869184"), huge}) {
    const QJsonObject reply = host.call(kImage, "readText", limit);
    EXPECT_EQ(reply.value("kind").toString(), "success")
        << reply.value("code").toString().toStdString();
    EXPECT_EQ(bytesOf(reply.value("result")), "short text");
  }

  HostileOwner owner({"unsized", "5000"});
  ASSERT_TRUE(owner.owns());
  QJsonObject reply = host.call(kImage, "readText", QJsonObject{{"limit", 1000000}});
  EXPECT_EQ(bytesOf(reply.value("result")), QByteArray(5000, 'x'));
  reply = host.call(kImage, "readText", huge);
  EXPECT_EQ(reply.value("kind").toString(), "error");
  EXPECT_EQ(reply.value("code").toString(), "Clipboard error");
  ASSERT_TRUE(host.isRunning());

  offer("UTF8_STRING", "next text");
  reply = host.call(kImage, "readText", QJsonObject{{"limit", 1000}});
  EXPECT_EQ(bytesOf(reply.value("result")), "next text");
}

// Programs of old offer their text only as TEXT, answered in a type of
// their choice, or as COMPOUND_TEXT.
TEST_F(DesktopTest, ReadTextTakesTextAndCompoundText) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QByteArray text = QStringLiteral("gr\u00fc\u00df\u65e5\u672c").toUtf8();
  // Latin-1 ("grüß") in its place, then JIS X 0208 ("日本") designated to the
  // right half.
  const QByteArray compound = QByteArray::fromHex("6772fcdf1b242942c6fccbdc");
  struct Case {
    const char* target;
    const char* type;
    QByteArray data;
    QByteArray expected;  // null: no text
  } cases[] = {
      {"TEXT", "UTF8_STRING", text, text},
      {"TEXT", "STRING", "gr\xfc\xdf", QStringLiteral("gr\u00fc\u00df").toUtf8()},
      {"TEXT", "COMPOUND_TEXT", compound, text},
      {"COMPOUND_TEXT", "COMPOUND_TEXT", compound, text},
      {"TEXT", "TEXT", text, QByteArray()},
  };
  const QJsonObject limit{{"limit", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " as " + c.type);
    HostileOwner owner({"text-as", c.target, c.type, QString::fromLatin1(c.data.toHex())});
    ASSERT_TRUE(owner.owns());
    const QJsonObject reply = host.call(kImage, "readText", limit);
    ASSERT_EQ(reply.value("kind").toString(), "success");
    if (c.expected.isNull())
      EXPECT_TRUE(reply.value("result").isNull());
    else
      EXPECT_EQ(bytesOf(reply.value("result")), c.expected);
  }

  // As xclip offers it.
  offer("COMPOUND_TEXT", compound);
  const QJsonObject reply = host.call(kImage, "readText", limit);
  ASSERT_EQ(reply.value("kind").toString(), "success");
  EXPECT_EQ(bytesOf(reply.value("result")), text);
}

// An owner that answered its targets and then takes no notice of the
// request for its image has no image, and its text is there; one that sends
// its image slowly, but never falls silent for long, gives it.
TEST_F(DesktopTest, OnlyAnOwnerThatNeverAnswersTheImageRequestHasNoImage) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  {
    HostileOwner owner({"mute-image", "text beside the image"});
    ASSERT_TRUE(owner.owns());
    const QJsonObject image = host.call(kImage, "readImage");
    ASSERT_EQ(image.value("kind").toString(), "success");
    EXPECT_TRUE(image.value("result").isNull());
    const QJsonObject text = host.call(kImage, "readText", QJsonObject{{"limit", 1000}});
    EXPECT_EQ(bytesOf(text.value("result")), "text beside the image");
  }
  HostileOwner owner({"trickle", "20"});
  ASSERT_TRUE(owner.owns());
  EXPECT_EQ(imageSizeOf(host.call(kImage, "readImage")), QSize(1, 1));
}

// A display reached over a slow link, and an owner that lists as many
// targets as the host takes, two of them atoms that name nothing: their
// names come from the server in a few round trips, not one each, so the
// image is read well inside the read's time.
TEST_F(DesktopTest, ALongListOfTargetsOverASlowLinkToTheServer) {
  SlowXLink link(std::chrono::milliseconds(2));
  ASSERT_FALSE(link.display().isEmpty());
  // Shared memory needs a file descriptor passed over the server's own
  // socket, which no link to a remote display carries.
  DesktopHost host({"DISPLAY=" + link.display(), "QT_XCB_NO_MITSHM=1"});
  ASSERT_TRUE(host.isStarted());
  HostileOwner owner({"many", "16384"});
  ASSERT_TRUE(owner.owns());
  EXPECT_EQ(imageSizeOf(host.call(kImage, "readImage")), QSize(1, 1));
}

// A read of an owner that never answers holds the host's event loop no
// more: a call made after it is answered before it.
TEST_F(DesktopTest, ClipboardReadsOfASilentOwnerLeaveTheEventLoopFree) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  QProcess owner;
  owner.start(QStringLiteral(SLOW_OWNER), {"silent"});
  const auto stop = qScopeGuard([&] {
    owner.kill();
    owner.waitForFinished(5000);
  });
  ASSERT_TRUE(
      waitUntil([&] { return owner.canReadLine() || owner.state() == QProcess::NotRunning; }));
  ASSERT_EQ(owner.readLine(), "owned\n");
  for (const char* method : {"readImage", "readText"}) {
    SCOPED_TRACE(method);
    const int read = host.send(QJsonObject{{"op", "call"},
                                           {"channel", kImage},
                                           {"method", method},
                                           {"args", QJsonObject{{"limit", 1000}}}});
    // Well inside the 1.5 s the read waits for the owner.
    QThread::msleep(300);
    const int arguments = host.send(QJsonObject{{"op", "arguments"}});
    host.answerTo(arguments);
    // The read is still waiting for the owner.
    EXPECT_EQ(host.answerPosition(read), -1);
    EXPECT_EQ(host.answerTo(read).value("code").toString(), "Clipboard error");
  }
}

TEST_F(DesktopTest, RepeatedClipboardNotificationReachesTheWatcherOnce) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  ASSERT_EQ(host.call("quillet/clipboard_watcher", "start").value("kind").toString(), "success");
  offer("text/plain", "first");
  ASSERT_TRUE(host.waitForEvents("onClipboardChanged", 1));

  // The same owner and timestamp twice, then a new one: two more changes
  // would mean the repeat got through.
  const unsigned long window = findWindow("QuilletTrayPopup", false);
  ASSERT_NE(window, 0u);
  const QString id = QString::number(window);
  runTool(QStringLiteral(SEND_SELECTION_NOTIFY), {id, "4242", "777"});
  runTool(QStringLiteral(SEND_SELECTION_NOTIFY), {id, "4242", "777"});
  runTool(QStringLiteral(SEND_SELECTION_NOTIFY), {id, "4242", "778"});
  ASSERT_TRUE(host.waitForEvents("onClipboardChanged", 3));
  // The last call to the module is answered after every event before it.
  host.call(kFeedback, "rotate");
  EXPECT_EQ(host.eventCount("onClipboardChanged"), 3);

  ASSERT_EQ(host.call("quillet/clipboard_watcher", "stop").value("kind").toString(), "success");
  runTool(QStringLiteral(SEND_SELECTION_NOTIFY), {id, "4243", "900"});
  host.call(kFeedback, "rotate");
  EXPECT_EQ(host.eventCount("onClipboardChanged"), 3);
}

TEST_F(DesktopTest, AltCReachesTheHotKeyHandlers) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QJsonObject hotKey{{"identifier", "b1a7e0c2-0000-4000-8000-000000000001"},
                           {"key", QJsonObject{{"keyCode", 0x43}}},
                           {"modifiers", QJsonArray{"alt"}},
                           {"scope", "system"}};
  ASSERT_EQ(host.call("quillet/hot_key", "unregisterAll").value("kind").toString(), "success");
  ASSERT_EQ(host.call("quillet/hot_key", "register", hotKey).value("kind").toString(), "success");
  runTool("xdotool", {"key", "alt+c"});
  ASSERT_TRUE(host.waitForEvents("onKeyUp", 1));
  EXPECT_EQ(host.eventCount("onKeyDown"), 1);
  EXPECT_EQ(host.lastEvent("onKeyDown").value("args").toObject().value("identifier").toString(),
            hotKey.value("identifier").toString());

  ASSERT_EQ(host.call("quillet/hot_key", "unregisterAll").value("kind").toString(), "success");
  runTool("xdotool", {"key", "alt+c"});
  host.call(kFeedback, "rotate");
  EXPECT_EQ(host.eventCount("onKeyDown"), 1);
}

TEST_F(DesktopTest, TextClipboardWritesAndUrlLauncherOpensThroughXdgOpen) {
  // A desktop handler of our own that notes what it was asked to open.
  QTemporaryDir bin;
  const QString opened = bin.filePath("opened");
  QFile handler(bin.filePath("xdg-open"));
  ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
  handler.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > %1.part && mv %1.part %1\n")
                    .arg(opened)
                    .toUtf8());
  handler.close();
  handler.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  DesktopHost host({"PATH=" + bin.path() + ":" + qEnvironmentVariable("PATH"),
                    "XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION="});
  ASSERT_TRUE(host.isStarted());

  const QString text = QStringLiteral("Grüße, 世界 ✓");
  const QJsonObject written =
      host.call("quillet/text_clipboard", "setText", QJsonObject{{"text", text}});
  EXPECT_EQ(written.value("kind").toString(), "success");
  EXPECT_EQ(
      QString::fromUtf8(runTool("xclip", {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"})),
      text);

  const QString url = QStringLiteral("https://example.com/path?q=1");
  const QJsonObject launched =
      host.call("quillet/url_launcher", "launch", QJsonObject{{"url", url}});
  EXPECT_EQ(launched.value("result").toBool(), true);
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(opened); }));
  QFile note(opened);
  ASSERT_TRUE(note.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(note.readAll()), url);
}

TEST_F(DesktopTest, BadInputGetsItsErrorReplyAndTheHostKeepsRunning) {
  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  const QByteArray png = pngOf(testImage(2, 2));
  struct Case {
    const char* name;
    QString channel;
    QString method;
    QJsonValue args;
    QString kind;
    QString code;
  } cases[] = {
      {"writeImage null", kImage, "writeImage", QJsonValue(), "error", "invalid_image"},
      {"writeImage list", kImage, "writeImage", QJsonArray{1, 2}, "error", "invalid_image"},
      {"png as a list of integers", kImage, "writeImage",
       QJsonObject{{"png", QJsonArray{137, 80, 78, 71}}, {"dib", bytesValue("x")}}, "error",
       "invalid_image"},
      {"empty dib", kImage, "writeImage",
       QJsonObject{{"png", bytesValue(png)}, {"dib", bytesValue("")}}, "error", "invalid_image"},
      {"dib missing", kImage, "writeImage", QJsonObject{{"png", bytesValue(png)}}, "error",
       "invalid_image"},
      {"png without IEND", kImage, "writeImage",
       QJsonObject{{"png", bytesValue(png.left(png.size() - 12))}, {"dib", bytesValue("x")}},
       "error", "invalid_image"},
      {"method in other case", kImage, "ReadImage", QJsonValue(), "notImplemented", ""},
      {"unknown feedback", kFeedback, "ROTATE", QJsonValue(), "notImplemented", ""},
      {"rotate with arguments", kFeedback, "rotate", QJsonArray{1}, "success", ""},
      {"hot key without identifier", "quillet/hot_key", "register", QJsonObject{{"key", 3}},
       "error", "bad_arguments"},
      {"hot key of unknown key", "quillet/hot_key", "register",
       QJsonObject{{"identifier", "x"}, {"key", QJsonObject{{"keyCode", 0x01ffffff}}}}, "error",
       "unsupported_key"},
      {"text as a number", "quillet/text_clipboard", "setText", QJsonObject{{"text", 5}}, "error",
       "bad_arguments"},
      {"url as a list", "quillet/url_launcher", "launch", QJsonArray{"https://x"}, "error",
       "bad_arguments"},
      {"watcher unknown method", "quillet/clipboard_watcher", "begin", QJsonValue(),
       "notImplemented", ""},
  };
  for (const Case& c : cases) {
    const QJsonObject reply = host.call(c.channel, c.method, c.args);
    EXPECT_EQ(reply.value("kind").toString(), c.kind) << c.name;
    EXPECT_EQ(reply.value("code").toString(), c.code) << c.name;
    if (c.kind == "error") EXPECT_EQ(reply.value("message").isString(), true) << c.name;
  }

  const QJsonObject file =
      host.call("quillet/url_launcher", "launch", QJsonObject{{"url", "file:///etc/passwd"}});
  EXPECT_EQ(file.value("result").toBool(true), false);

  // Undecodable messages and empty messages get the empty reply.
  for (const QByteArray& raw :
       {QByteArray(), QByteArray("\x07\x05rot", 5), QByteArray("\x07\x00\x00", 3)}) {
    const QJsonObject reply = host.request(
        {{"op", "raw"}, {"channel", kFeedback}, {"bytes", QString::fromLatin1(raw.toBase64())}});
    EXPECT_EQ(reply.value("reply").toString(), "") << raw.toHex().constData();
  }

  // "sound" with no audio device on the test desktop: the error without a
  // message.
  const QJsonObject sound = host.call(kFeedback, "sound");
  if (sound.value("kind").toString() == "error") {
    EXPECT_EQ(sound.value("code").toString(), "copy_sound_failed");
    EXPECT_TRUE(sound.value("message").isNull());
  } else {
    EXPECT_EQ(sound.value("kind").toString(), "success");
  }

  // A 60 MB image on the clipboard is too large to read: no image, no error.
  // A whole PNG, IEND included, with a 60 MB chunk in it.
  const int chunk = 60 * 1024 * 1024;
  QByteArray huge = png.left(png.size() - 12);
  huge += QByteArray::fromHex(QByteArray::number(chunk, 16).rightJustified(8, '0')) + "zzZz";
  huge += QByteArray(chunk + 4, '\0');
  huge += png.right(12);
  offer("image/png", huge);
  const QJsonObject tooLarge = host.call(kImage, "readImage");
  EXPECT_EQ(tooLarge.value("kind").toString(), "success");
  EXPECT_TRUE(tooLarge.value("result").isNull());

  EXPECT_EQ(host.call(kFeedback, "rotate").value("kind").toString(), "success");
  EXPECT_TRUE(host.isRunning());
}

// Whether an X server holds display number. A server that was killed leaves
// its lock and socket behind; the next server takes them over.
bool displayTaken(int number) {
  QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
  if (!lock.open(QIODevice::ReadOnly))
    return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
  const qint64 pid = lock.readAll().trimmed().toLongLong();
  return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A desktop of its own, without a tray at first.
TEST_F(DesktopTest, WithoutATrayThePopupShowsAtThePointerAndTheIconComesWithTheTray) {
  QProcess xvfb;
  QString display;
  for (int number = 150; number < 190 && display.isEmpty(); ++number)
    if (!displayTaken(number)) display = QStringLiteral(":%1").arg(number);
  ASSERT_FALSE(display.isEmpty());
  xvfb.start("Xvfb", {display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  ASSERT_TRUE(xvfb.waitForStarted());
  const auto stopXvfb = qScopeGuard([&] {
    // Asked to end, the server removes its lock and socket.
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000)) xvfb.kill();
    xvfb.waitForFinished(5000);
  });
  ScopedEnv onThatDisplay("DISPLAY", display.toLatin1());
  ASSERT_TRUE(waitUntil([&] { return haveTestDesktop() || xvfb.state() == QProcess::NotRunning; }));
  ASSERT_TRUE(haveTestDesktop());
  // Where the pointer rests on the new display (its centre).
  const QString location = QString::fromLatin1(runTool("xdotool", {"getmouselocation"}));
  const int pointerX = location.section("x:", 1).section(' ', 0, 0).toInt();
  const int pointerY = location.section("y:", 1).section(' ', 0, 0).toInt();

  DesktopHost host;
  ASSERT_TRUE(host.isStarted());
  unsigned long popup = 0;
  ASSERT_TRUE(waitUntil([&] { return (popup = findWindow("QuilletTrayPopup", true)) != 0; }));
  const auto expected = host::placePopupNearTray(host::trayAnchor(std::nullopt, pointerX, pointerY),
                                                 {0, 0, 1024, 768}, 96);
  ASSERT_TRUE(expected);
  expectPlacedAt(popup, *expected);
  EXPECT_EQ(findWindow("quillet_desk", true), 0u) << "no tray, no icon";

  QProcess trayer;
  trayer.start("trayer",
               {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100",
                "--heighttype", "pixel", "--height", "30", "--transparent", "false"});
  const auto stopTrayer = qScopeGuard([&] {
    trayer.kill();
    trayer.waitForFinished(5000);
  });
  EXPECT_TRUE(waitUntil([&] { return findWindow("quillet_desk", true) != 0; }));
}

TEST_F(DesktopTest, TokenExportAgainstTheEmulatorsTokenEndpoint) {
  CloudEmulator emulator;
  const QByteArray settings =
      QJsonDocument(
          QJsonObject{{"google", QJsonObject{{"tokenEndpoint", emulator.tokenEndpoint()}}},
                      {"caCertificates", emulator.caFile()}})
          .toJson();
  DesktopHost host({}, settings);
  ASSERT_TRUE(host.isStarted());
  auto exchange = [&](const QString& form, int capacity) {
    const QJsonObject reply =
        host.request({{"op", "export"}, {"body", form}, {"capacity", capacity}});
    return std::make_pair(reply.value("result").toInt(),
                          QByteArray::fromBase64(reply.value("body").toString().toLatin1()));
  };

  const QString redirect = QStringLiteral("http://127.0.0.1:5555/");
  const QString client = QStringLiteral("client_id=%1&client_secret=%2&redirect_uri=%3")
                             .arg(QUrl::toPercentEncoding(CloudEmulator::kClientId),
                                  QUrl::toPercentEncoding(CloudEmulator::kClientSecret),
                                  QUrl::toPercentEncoding(redirect));

  // An error status is a result like any other, with its body.
  const auto [status, errorBody] = exchange("grant_type=authorization_code&" + client, 65536);
  EXPECT_EQ(status, 400);
  EXPECT_TRUE(errorBody.contains("invalid_request")) << errorBody.constData();
  // The same reply into a buffer of exactly its size: -122.
  const auto [full, cut] =
      exchange("grant_type=authorization_code&" + client, int(errorBody.size()));
  EXPECT_EQ(full, -122);
  EXPECT_EQ(cut, errorBody);

  const QString code = emulator.mintAuthorizationCode(
      {QStringLiteral("g-1"), QStringLiteral("a@example.com")}, redirect, QString());
  const auto [ok, tokens] = exchange(
      "grant_type=authorization_code&code=" + QUrl::toPercentEncoding(code) + "&" + client, 65536);
  EXPECT_EQ(ok, 200);
  EXPECT_FALSE(QJsonDocument::fromJson(tokens).object().value("id_token").toString().isEmpty())
      << tokens.constData();

  // A server that stalls past the receive time-out.
  emulator.stall("/token");
  const auto [timedOut, nothing] = exchange("grant_type=authorization_code&" + client, 65536);
  emulator.releaseStalls();
  EXPECT_EQ(timedOut, -12002);
  EXPECT_TRUE(nothing.isEmpty());
}

}  // namespace
}  // namespace quillet::test
