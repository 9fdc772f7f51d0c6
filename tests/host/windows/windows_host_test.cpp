// The real quillet_desk.exe under Wine on the test desktop (Xvfb with
// trayer), driven through the scripted app module, the helper program and
// xdotool. Where Wine differs from Windows, the test says so and checks what
// Windows would do through the part that Wine implements.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>
#include <zlib.h>

#include <thread>

#include "app/util/package_info.h"
#include "core/wait.h"
#include "engine/codec/method_codec.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/windows/wine_host.h"
#include "tests/support/cloud_emulator.h"
#include "tools/cloud-emulator/tls_files.h"

namespace quillet::test {
namespace {

using codec::Bytes;
using codec::List;
using codec::Map;
using codec::MethodReply;
using codec::Value;

const QString kImage = "com.vessant.orrel.quillet.windows.image";
const QString kFeedback = "com.vessant.orrel.quillet.windows.feedback";

class WineTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }

  // A file of the test's own whose Windows path the helper can open.
  QString file(const QString& name, const QByteArray& bytes = {}) {
    const QString path = dir_.filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
  }
  QByteArray contents(const QString& path) {
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
  }
  // Puts bytes on the clipboard from the helper in a format of its own.
  void offer(WineHelper& helper, const QString& format, const QByteArray& bytes) {
    const QString path = file(format + ".in", bytes);
    ASSERT_EQ(helper.command("set " + format + " " + windowsPath(path)), "ok");
  }

  QTemporaryDir dir_;
};

Value bytesValue(const QByteArray& bytes) {
  return Value(Bytes(bytes.begin(), bytes.end()));
}

QByteArray bytesOf(const Value& value) {
  const auto* bytes = value.getIf<Bytes>();
  return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()))
               : QByteArray();
}

// A small PNG (2 x 1, RGB) written by hand, so that the bytes are known.
QByteArray smallPng() {
  return QByteArray::fromHex(
      "89504e470d0a1a0a0000000d4948445200000002000000010802000000"
      "7b40e8dd0000000d49444154789c63f8cfc0f01f0004ff01ff8d6b7c6e"
      "0000000049454e44ae426082");
}

// A 40-byte-header bitmap, 1 x 1 at 24 bits: stride 4.
QByteArray smallDib(std::uint32_t headerSize = 40) {
  QByteArray dib(int(headerSize), '\0');
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = char((v >> (8 * i)) & 0xff);
  };
  put32(0, headerSize);
  put32(4, 1);   // width
  put32(8, 1);   // height
  dib[12] = 1;   // planes
  dib[14] = 24;  // bits
  dib += QByteArray::fromHex("112233ff");
  return dib;
}

// The pop-up is created hidden, as a bordered tool window of its own class,
// at (10, 10) and 360 x 700 in 96-dpi units scaled to the monitor's dpi
// (Wine's is the system dpi, its "LogPixels"), each product truncated.
TEST_F(WineTest, PopupIsAHiddenToolWindowScaledToTheDpi) {
  struct Case {
    const char* name;
    int dpi;
    QRect window;
  };
  const Case cases[] = {
      {"120 dpi: 12.5 becomes 12", 120, QRect(QPoint(12, 12), QSize(450, 875))},
      {"144 dpi", 144, QRect(QPoint(15, 15), QSize(540, 1050))},
  };
  const QString desktop = "Control Panel\\Desktop";
  WineHelper helper;
  const auto restore = qScopeGuard([&] { helper.command("dword LogPixels - " + desktop); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(helper.command(QString("dword LogPixels %1 ").arg(c.dpi) + desktop), "ok");
    WineHost host;
    ASSERT_TRUE(host.isStarted());
    const Map window = host.request("window");
    EXPECT_EQ(field(window, "exists"), Value(true));
    EXPECT_EQ(field(window, "visible"), Value(false));
    EXPECT_EQ(QRect(QPoint(int(intOf(field(window, "left"))), int(intOf(field(window, "top")))),
                    QPoint(int(intOf(field(window, "right"))) - 1,
                           int(intOf(field(window, "bottom"))) - 1)),
              c.window);
    constexpr std::int64_t kPopup = 0x80000000, kBorder = 0x00800000, kToolWindow = 0x80,
                           kHorizontalRedraw = 0x2, kVerticalRedraw = 0x1;
    // The system adds WS_CLIPSIBLINGS to every top-level window.
    constexpr std::int64_t kClipSiblings = 0x04000000;
    EXPECT_EQ(intOf(field(window, "style")), kPopup | kBorder | kClipSiblings);
    EXPECT_EQ(intOf(field(window, "exStyle")), kToolWindow);
    EXPECT_EQ(intOf(field(window, "classStyle")), kHorizontalRedraw | kVerticalRedraw);
  }
}

// Windows 7 and 8 are among the systems the program's manifest names: it may
// import nothing that Windows 7 lacks. What newer systems add (the monitor's
// own dpi, non-client dpi scaling) is looked up at run time.
TEST(WindowsProgramTest, ImportsOnlyWhatWindows7Has) {
  const QByteArray dump = runTool(QStringLiteral(MINGW_OBJDUMP),
                                  {"-p", QStringLiteral(WINDOWS_BIN_DIR "/quillet_desk.exe")});
  ASSERT_TRUE(dump.contains("DLL Name:")) << "objdump printed no import table";
  // Windows 7's own system libraries among those a Win32 program may use.
  const QSet<QByteArray> windows7 = {
      "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll", "gdi32.dll",
      "gdiplus.dll",  "imm32.dll",    "kernel32.dll", "msvcrt.dll",  "ole32.dll",  "oleaut32.dll",
      "psapi.dll",    "secur32.dll",  "shell32.dll",  "shlwapi.dll", "user32.dll", "uxtheme.dll",
      "version.dll",  "winhttp.dll",  "winmm.dll",    "ws2_32.dll"};
  // Functions of those libraries that came with Windows 8.1 or 10.
  const QSet<QByteArray> newer = {"GetDpiForWindow",
                                  "GetDpiForSystem",
                                  "EnableNonClientDpiScaling",
                                  "GetSystemMetricsForDpi",
                                  "AdjustWindowRectExForDpi",
                                  "SetThreadDpiAwarenessContext",
                                  "SetProcessDpiAwarenessContext",
                                  "SystemParametersInfoForDpi"};
  QByteArray library;
  for (const QByteArray& line : dump.split('\n')) {
    const QByteArray text = line.trimmed();
    if (text.startsWith("DLL Name:")) {
      library = text.mid(9).trimmed().toLower();
      EXPECT_TRUE(windows7.contains(library)) << library.toStdString();
    } else if (!library.isEmpty()) {
      // "<address> <hint> <name>" lines of the library's imports.
      const QList<QByteArray> parts = text.simplified().split(' ');
      if (parts.size() == 3) EXPECT_FALSE(newer.contains(parts[2])) << parts[2].toStdString();
    }
  }
}

// The program's version block, as binutils' resource compiler reads it back
// from the built program: the version and build number that the app's
// package information gives the settings' About section, and the company and
// product names that decide where the app keeps its data.
TEST(WindowsProgramTest, VersionBlockGivesTheVersionTheAboutSectionShows) {
  const QString block = QString::fromUtf8(
      runTool(QStringLiteral(MINGW_WINDRES),
              {"-i", QStringLiteral(WINDOWS_BIN_DIR "/quillet_desk.exe"), "-O", "rc"}));
  // " FILEVERSION 1, 2, 3, 42" and '      VALUE "Name", "text"' lines.
  QHash<QString, QString> fields;
  const QRegularExpression field(
      QString::fromLatin1(
          R"re(^\s*(?:(FILEVERSION|PRODUCTVERSION) (.+)|VALUE "(\w+)", "([^"]*)")\s*$)re"),
      QRegularExpression::MultilineOption);
  for (auto it = field.globalMatch(block); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.hasCaptured(1))
      fields.insert(match.captured(1), match.captured(2).simplified());
    else
      fields.insert(match.captured(3), match.captured(4));
  }
  ASSERT_TRUE(fields.contains("FILEVERSION")) << "windres read no version block";

  const PackageInfo app = waitFor(PackageInfo::fromPlatform());
  ASSERT_FALSE(app.version.isEmpty());
  ASSERT_FALSE(app.buildNumber.isEmpty());
  const QString text = app.version + '+' + app.buildNumber;
  const QString numbers = QString(app.version).replace('.', ", ") + ", " + app.buildNumber;
  const struct {
    const char* name;
    QString value;
  } expected[] = {{"FILEVERSION", numbers},
                  {"PRODUCTVERSION", numbers},
                  {"FileVersion", text},
                  {"ProductVersion", text},
                  {"CompanyName", "com.vessant.orrel"},
                  {"ProductName", "quillet_desk"}};
  for (const auto& e : expected)
    EXPECT_EQ(fields.value(e.name).toStdString(), e.value.toStdString()) << e.name;
}

TEST_F(WineTest, ArgumentsReachTheAppAsUtf8) {
  WineHost host({{}, {}, {"--flag", "grüße", ""}});
  ASSERT_TRUE(host.isStarted());
  const Map answer = host.request("arguments");
  const auto* arguments = field(answer, "arguments").getIf<List>();
  ASSERT_TRUE(arguments);
  QList<QByteArray> received;
  for (const Value& argument : *arguments) received << bytesOf(argument);
  EXPECT_EQ(received, (QList<QByteArray>{"--flag", "grüße", ""}));
}

TEST_F(WineTest, ImagesFromAnotherProgramComeBackAsPngOrBmp) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper helper;

  // "PNG" with bytes after its IEND chunk: the PNG up to IEND.
  offer(helper, "png", smallPng() + QByteArray(37, 'x'));
  auto reply = host.call(kImage, "readImage", Value(List{Value(1)}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->kind, MethodReply::Kind::Success);
  EXPECT_EQ(bytesOf(reply->result), smallPng());

  // CF_DIB: the system offers it as CF_DIBV5 too, which the host reads
  // first: a BMP file with a version-5 header (124 bytes) and the pixel row.
  offer(helper, "dib", smallDib());
  reply = host.call(kImage, "readImage");
  ASSERT_TRUE(reply);
  const QByteArray bmp = bytesOf(reply->result);
  ASSERT_EQ(bmp.size(), 14 + 124 + 4);
  EXPECT_EQ(bmp.left(2), "BM");
  EXPECT_EQ(std::uint8_t(bmp[10]), 14 + 124);
  EXPECT_EQ(std::uint8_t(bmp[14]), 124);
  EXPECT_EQ(bmp.right(4), smallDib().right(4));

  // CF_DIBV5, from a version-4 header: the file says 124, and the pixel data
  // moves 16 bytes on.
  QByteArray v4 = smallDib(108);
  offer(helper, "dibv5", v4);
  reply = host.call(kImage, "readImage");
  ASSERT_TRUE(reply);
  const QByteArray fromV4 = bytesOf(reply->result);
  ASSERT_EQ(fromV4.size(), 14 + 124 + 4);
  EXPECT_EQ(std::uint8_t(fromV4[14]), 124);
  EXPECT_EQ(std::uint8_t(fromV4[10]), 14 + 124);

  // A PNG without IEND is unusable, and with no bitmap there is no image.
  offer(helper, "png", smallPng().left(smallPng().size() - 12));
  reply = host.call(kImage, "readImage");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->kind, MethodReply::Kind::Success);
  EXPECT_TRUE(reply->result.isNull());
}

TEST_F(WineTest, WrittenImageIsOnTheClipboardAndNotReadBack) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper helper;
  const QByteArray dib = smallDib();
  const auto written = host.call(
      kImage, "writeImage",
      Value(Map{{Value("png"), bytesValue(smallPng())}, {Value("dib"), bytesValue(dib)}}));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->kind, MethodReply::Kind::Success);
  EXPECT_TRUE(written->result.isNull());

  const QString dibOut = file("dib.out");
  ASSERT_TRUE(helper.command("read dibv5 " + windowsPath(dibOut)).startsWith("ok"));
  EXPECT_EQ(contents(dibOut).left(dib.size()), dib);
  const QString pngOut = file("png.out");
  ASSERT_TRUE(helper.command("read png " + windowsPath(pngOut)).startsWith("ok"));
  EXPECT_EQ(contents(pngOut).left(smallPng().size()), smallPng());

  // The pop-up window owns the clipboard: its own image is no news.
  const auto read = host.call(kImage, "readImage");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->result.isNull());
}

TEST_F(WineTest, OneClipboardChangeReachesTheAppOnce) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper helper;
  ASSERT_TRUE(helper.command("listen").startsWith("ok"));
  const auto started = host.call("quillet/clipboard_watcher", "start");
  ASSERT_TRUE(started);
  ASSERT_EQ(started->kind, MethodReply::Kind::Success);

  offer(helper, "text", QByteArray("h\0i\0\0\0", 6));
  ASSERT_TRUE(host.waitForEvents("onClipboardChanged", 1));
  // Wine sometimes announces one change twice (the bare listener counts what
  // the system sent); the app hears of it once.
  QString heard;
  waitUntil([&] { return !(heard = helper.command("heard")).startsWith("ok 0"); });
  EXPECT_FALSE(heard.startsWith("ok 0")) << heard.toStdString();

  // Two more notifications with the same sequence number: swallowed.
  const Map posted = host.request("post", {{Value("message"), Value(std::int32_t(0x031D))},
                                           {Value("count"), Value(std::int32_t(2))}});
  EXPECT_FALSE(posted.empty());
  host.request("window");  // one more round trip
  EXPECT_EQ(host.eventCount("onClipboardChanged"), 1);

  const auto stopped = host.call("quillet/clipboard_watcher", "stop");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->kind, MethodReply::Kind::Success);
}

// Both reads, each with its kind of data on the clipboard.
TEST_F(WineTest, ClipboardHeldOpenByAnotherProgramGivesClipboardError) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper setter;
  for (const char* method : {"readImage", "readText"}) {
    SCOPED_TRACE(method);
    if (method == std::string("readImage"))
      offer(setter, "dib", smallDib());
    else
      offer(setter, "text", QByteArray("h\0i\0\0\0", 6));
    WineHelper holder;  // ends with the hold
    ASSERT_EQ(holder.command("hold 8000"), "ok");
    const auto reply = host.call(kImage, method, Value(Map{{Value("limit"), Value(1000)}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply->errorCode, "Clipboard error");
    EXPECT_EQ(reply->errorMessage, std::optional<std::string>("Unable to open clipboard"));
  }
}

// An owner that offers its data to be rendered on request and then renders
// nothing: an image or a text may be there at the next try, so both reads
// answer the error the app retries on, not "nothing there".
TEST_F(WineTest, OwnerThatRendersNothingGivesClipboardError) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper owner;
  ASSERT_EQ(owner.command("silent 0 png dibv5 text"), "ok");
  for (const char* method : {"readImage", "readText"}) {
    SCOPED_TRACE(method);
    const auto reply = host.call(kImage, method, Value(Map{{Value("limit"), Value(1000)}}));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply->errorCode, "Clipboard error");
    EXPECT_EQ(reply->errorMessage,
              std::optional<std::string>("The clipboard owner did not render its data"));
  }
}

TEST_F(WineTest, BadInputGetsItsErrorReplyAndLeaksNothing) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  struct Case {
    const char* name;
    QString channel;
    QString method;
    Value args;
    MethodReply::Kind kind;
    std::string code;
  };
  const QByteArray png = smallPng();
  const Case cases[] = {
      {"writeImage null", kImage, "writeImage", Value(), MethodReply::Kind::Error, "invalid_image"},
      {"writeImage list", kImage, "writeImage", Value(List{Value(1)}), MethodReply::Kind::Error,
       "invalid_image"},
      {"png as a list of integers", kImage, "writeImage",
       Value(Map{{Value("png"), Value(List{Value(137), Value(80)})},
                 {Value("dib"), bytesValue("x")}}),
       MethodReply::Kind::Error, "invalid_image"},
      {"empty dib", kImage, "writeImage",
       Value(Map{{Value("png"), bytesValue(png)}, {Value("dib"), bytesValue("")}}),
       MethodReply::Kind::Error, "invalid_image"},
      {"png without IEND", kImage, "writeImage",
       Value(Map{{Value("png"), bytesValue(png.left(png.size() - 12))},
                 {Value("dib"), bytesValue("x")}}),
       MethodReply::Kind::Error, "invalid_image"},
      {"readText without arguments", kImage, "readText", Value(), MethodReply::Kind::Error,
       "bad_arguments"},
      {"readText with a negative limit", kImage, "readText",
       Value(Map{{Value("limit"), Value(-1)}}), MethodReply::Kind::Error, "bad_arguments"},
      {"readText with a limit as text", kImage, "readText",
       Value(Map{{Value("limit"), Value("9")}}), MethodReply::Kind::Error, "bad_arguments"},
      {"method in other case", kImage, "ReadImage", Value(), MethodReply::Kind::NotImplemented, ""},
      {"unknown feedback", kFeedback, "ROTATE", Value(), MethodReply::Kind::NotImplemented, ""},
      {"rotate with arguments", kFeedback, "rotate", Value(List{Value(1)}),
       MethodReply::Kind::Success, ""},
      {"hot key without identifier", "quillet/hot_key", "register",
       Value(Map{{Value("key"), Value(3)}}), MethodReply::Kind::Error, "bad_arguments"},
      {"hot key of unknown key", "quillet/hot_key", "register",
       Value(Map{{Value("identifier"), Value("x")},
                 {Value("key"), Value(Map{{Value("keyCode"), Value(0x01ffffff)}})}}),
       MethodReply::Kind::Error, "unsupported_key"},
      {"text as a number", "quillet/text_clipboard", "setText",
       Value(Map{{Value("text"), Value(5)}}), MethodReply::Kind::Error, "bad_arguments"},
      {"url as a list", "quillet/url_launcher", "launch", Value(List{Value("https://x")}),
       MethodReply::Kind::Error, "bad_arguments"},
  };
  for (const Case& c : cases) {
    const auto reply = host.call(c.channel, c.method, c.args);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->kind, c.kind) << c.name;
    EXPECT_EQ(reply->errorCode, c.code) << c.name;
    if (c.kind == MethodReply::Kind::Error) EXPECT_TRUE(reply->errorMessage) << c.name;
  }
  // Undecodable messages get the empty reply.
  for (const QByteArray& raw : {QByteArray(), QByteArray("\x07\x05rot", 5)}) {
    const Map reply = host.request("send", {{Value("channel"), Value(kFeedback.toStdString())},
                                            {Value("message"), bytesValue(raw)}});
    EXPECT_TRUE(bytesOf(field(reply, "reply")).isEmpty());
  }
  // A 60 MB image on the clipboard is too large to read: no image, no error.
  {
    WineHelper helper;
    QByteArray huge = png.left(png.size() - 12);
    const int chunk = 60 * 1024 * 1024;
    huge += QByteArray::fromHex(QByteArray::number(chunk, 16).rightJustified(8, '0')) + "zzZz";
    huge += QByteArray(chunk + 4, '\0');
    huge += png.right(12);
    offer(helper, "png", huge);
    const auto tooLarge = host.call(kImage, "readImage");
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->kind, MethodReply::Kind::Success);
    EXPECT_TRUE(tooLarge->result.isNull());
  }

  // Nothing of a bad call stays behind: no handle, no GDI or USER object.
  // The calls go out at once and are answered in turn.
  const Map before = host.request("resources");
  std::vector<int> sent;
  for (int round = 0; round < 1000 / int(std::size(cases)) + 1; ++round) {
    for (const Case& c : cases) {
      sent.push_back(host.post(
          "send",
          {{Value("channel"), Value(c.channel.toStdString())},
           {Value("message"), Value(codec::encodeMethodCall({c.method.toStdString(), c.args}))}}));
    }
  }
  for (const int id : sent) ASSERT_FALSE(host.answerTo(id).empty());
  const Map after = host.request("resources");
  EXPECT_EQ(intOf(field(after, "gdi")), intOf(field(before, "gdi")));
  EXPECT_EQ(intOf(field(after, "user")), intOf(field(before, "user")));
  EXPECT_EQ(intOf(field(after, "handles")), intOf(field(before, "handles")));
  EXPECT_TRUE(host.isRunning());
}

TEST_F(WineTest, FeedbackAnswersWithoutASoundDevice) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  // The test desktop has no sound device. Wine's PlaySound either starts the
  // resource on its null driver (success) or refuses (the error without a
  // message); Windows gives the same two answers.
  for (int i = 0; i < 2; ++i) {
    const auto sound = host.call(kFeedback, "sound");
    ASSERT_TRUE(sound);
    if (sound->kind == MethodReply::Kind::Error) {
      EXPECT_EQ(sound->errorCode, "copy_sound_failed");
      EXPECT_FALSE(sound->errorMessage);
    } else {
      EXPECT_EQ(sound->kind, MethodReply::Kind::Success);
    }
  }
  for (int i = 0; i < 2; ++i) {
    const auto rotate = host.call(kFeedback, "rotate");
    ASSERT_TRUE(rotate);
    EXPECT_EQ(rotate->kind, MethodReply::Kind::Success);
  }
}

TEST_F(WineTest, AltCReachesTheHotKeyHandlers) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  const auto registered =
      host.call("quillet/hot_key", "register",
                Value(Map{{Value("identifier"), Value("alt-c")},
                          {Value("key"), Value(Map{{Value("keyCode"), Value(0x43)}})},
                          {Value("modifiers"), Value(List{Value("alt")})},
                          {Value("scope"), Value("system")}}));
  ASSERT_TRUE(registered);
  ASSERT_EQ(registered->kind, MethodReply::Kind::Success);
  WineHelper helper;
  ASSERT_EQ(helper.command("keys"), "ok");
  EXPECT_TRUE(host.waitForEvents("onKeyDown", 1));
  EXPECT_TRUE(host.waitForEvents("onKeyUp", 1));
  const auto all = host.call("quillet/hot_key", "unregisterAll");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->kind, MethodReply::Kind::Success);
}

TEST_F(WineTest, TextClipboardWritesUnicodeText) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  const auto set = host.call("quillet/text_clipboard", "setText",
                             Value(Map{{Value("text"), Value("grüße 漢字")}}));
  ASSERT_TRUE(set);
  ASSERT_EQ(set->kind, MethodReply::Kind::Success);
  WineHelper helper;
  const QString out = file("text.out");
  ASSERT_TRUE(helper.command("read text " + windowsPath(out)).startsWith("ok"));
  const QByteArray utf16 = contents(out);
  EXPECT_EQ(
      QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2)
          .section(QChar(0), 0, 0),
      QString("grüße 漢字"));

  const auto file = host.call("quillet/url_launcher", "launch",
                              Value(Map{{Value("url"), Value("file:///etc/passwd")}}));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->result, Value(false));
}

// The token export against the emulator's token endpoint, over TLS with the
// emulator's test authority among the prefix's trusted roots (WinHTTP takes
// no extra authority file: it trusts the system's store).
TEST_F(WineTest, TokenExportAgainstTheEmulatorsTokenEndpoint) {
  CloudEmulator emulator;
  WineHelper helper;
  ASSERT_EQ(helper.command("trust " + windowsPath(emulator.caFile())), "ok");
  // The certificate names 127.0.0.1 as an address and localhost as a name;
  // Wine's WinHTTP checks names only.
  const QString endpoint = emulator.tokenEndpoint().replace("127.0.0.1", "localhost");
  const QByteArray settings =
      QStringLiteral("{\"google\": {\"tokenEndpoint\": \"%1\"}}").arg(endpoint).toUtf8();
  WineHost host({{}, settings, {}});
  ASSERT_TRUE(host.isStarted());
  auto exchange = [&](const QByteArray& form, int capacity) {
    return host.request("export", {{Value("body"), bytesValue(form)},
                                   {Value("capacity"), Value(std::int32_t(capacity))}});
  };
  const QByteArray client =
      "client_id=" + QUrl::toPercentEncoding(CloudEmulator::kClientId) +
      "&client_secret=" + QUrl::toPercentEncoding(CloudEmulator::kClientSecret) +
      "&redirect_uri=" + QUrl::toPercentEncoding("http://127.0.0.1:5555/");

  const Map error = exchange("grant_type=authorization_code&" + client, 65536);
  EXPECT_EQ(intOf(field(error, "result")), 400);
  const QByteArray errorBody = bytesOf(field(error, "body"));
  EXPECT_TRUE(errorBody.contains("invalid_request")) << errorBody.constData();
  EXPECT_EQ(field(error, "guardIntact"), Value(true));

  // Exactly the body's size: -122, the buffer full and nothing written past it.
  const Map full = exchange("grant_type=authorization_code&" + client, int(errorBody.size()));
  EXPECT_EQ(intOf(field(full, "result")), -122);
  EXPECT_EQ(bytesOf(field(full, "body")), errorBody);
  EXPECT_EQ(field(full, "guardIntact"), Value(true));
  // One byte more: the status.
  const Map roomy = exchange("grant_type=authorization_code&" + client, int(errorBody.size()) + 1);
  EXPECT_EQ(intOf(field(roomy, "result")), 400);

  const QString code =
      emulator.mintAuthorizationCode({"g-1", "a@example.com"}, "http://127.0.0.1:5555/", QString());
  const Map ok = exchange(
      "grant_type=authorization_code&code=" + QUrl::toPercentEncoding(code) + "&" + client, 65536);
  EXPECT_EQ(intOf(field(ok, "result")), 200);
  EXPECT_TRUE(bytesOf(field(ok, "body")).contains("id_token"));

  emulator.stall("/token");
  const Map stalled = exchange("grant_type=authorization_code&" + client, 65536);
  emulator.releaseStalls();
  EXPECT_EQ(intOf(field(stalled, "result")), -12002);
  EXPECT_EQ(intOf(field(stalled, "length")), 0);
}

std::string gzip(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = uInt(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A token server that misbehaves: a reset connection, a huge body, a
// compressed body, and an unreachable port.
TEST_F(WineTest, TokenExportAgainstAFaultyServer) {
  QTemporaryDir tlsDir;
  const auto tls = emulator::ensureTlsFiles(tlsDir.path().toStdString());
  httplib::SSLServer server(tls.serverCertificate.c_str(), tls.serverKey.c_str());
  server.Post("/huge", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(1 << 20, 'h'), "application/json");
  });
  server.Post("/gzip", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(gzip("{\"id_token\":\"t\"}"), "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  const auto stop = qScopeGuard([&] {
    server.stop();
    serving.join();
  });

  WineHelper helper;
  ASSERT_EQ(
      helper.command("trust " + windowsPath(QString::fromStdString(tls.caCertificate.string()))),
      "ok");
  // A server that resets every connection as soon as it is made.
  QTcpServer resetting;
  ASSERT_TRUE(resetting.listen(QHostAddress::LocalHost));
  QObject::connect(&resetting, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = resetting.nextPendingConnection()) socket->abort();
  });
  for (const char* path : {"huge", "gzip", "reset"}) {
    const int target = std::string(path) == "reset" ? resetting.serverPort() : port;
    const QByteArray settings =
        QStringLiteral("{\"google\": {\"tokenEndpoint\": \"https://localhost:%1/%2\"}}")
            .arg(target)
            .arg(path)
            .toUtf8();
    WineHost host({{}, settings, {}});
    ASSERT_TRUE(host.isStarted()) << path;
    const Map reply = host.request("export", {{Value("body"), bytesValue("a=b")},
                                              {Value("capacity"), Value(std::int32_t(65536))}});
    const std::int64_t result = intOf(field(reply, "result"));
    EXPECT_EQ(field(reply, "guardIntact"), Value(true)) << path;
    EXPECT_LE(intOf(field(reply, "length")), 65536) << path;
    if (std::string(path) == "huge") {
      EXPECT_EQ(result, -122);
      EXPECT_EQ(intOf(field(reply, "length")), 65536);
    } else if (std::string(path) == "gzip") {
      // Windows decompresses (the decompression option); Wine's WinHTTP has
      // no such option, so the host asks for an uncompressed body and refuses
      // a compressed one rather than hand over bytes that are not the body.
      if (result == 200)
        EXPECT_EQ(bytesOf(field(reply, "body")), "{\"id_token\":\"t\"}");
      else
        EXPECT_EQ(result, -12152);
    } else {
      EXPECT_LT(result, 0) << path;
      EXPECT_NE(result, -122) << path;
    }
  }
}

TEST_F(WineTest, ProxyExportLeavesAChosenProxyAlone) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  auto configure = [&](Map environment) {
    const Map reply =
        host.request("proxy", {{Value("environment"), Value(std::move(environment))}});
    EXPECT_EQ(field(reply, "found"), Value(true));
    return field(reply, "httpsProxy");
  };
  // ALL_PROXY present, even empty: nothing is asked and nothing set.
  EXPECT_TRUE(
      configure({{Value("HTTPS_PROXY"), Value()}, {Value("ALL_PROXY"), Value("")}}).isNull());
  // HTTPS_PROXY chosen by the user stays.
  EXPECT_EQ(
      configure({{Value("HTTPS_PROXY"), Value("10.0.0.7:3128")}, {Value("ALL_PROXY"), Value()}}),
      Value("10.0.0.7:3128"));
  // Neither set: the system's resolver is asked. Wine answers that automatic
  // detection failed (there is no WPAD server here), which leaves the
  // environment untouched, as Windows does for a direct connection; the
  // choice among a named proxy's entries is parseHttpsProxy's, tested with
  // the shared host logic.
  EXPECT_TRUE(configure({{Value("HTTPS_PROXY"), Value()}, {Value("ALL_PROXY"), Value()}}).isNull());
}

}  // namespace
}  // namespace quillet::test
