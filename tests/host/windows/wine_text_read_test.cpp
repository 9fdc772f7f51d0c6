// "readText" of the Windows host's image channel under Wine: the clipboard's
// CF_UNICODETEXT as UTF-8, whichever program put it there.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/wait.h"
#include "tests/host/desktop_tools.h"
#include "tests/host/windows/wine_host.h"

namespace quillet::test {
namespace {

using codec::Bytes;
using codec::Map;
using codec::MethodReply;
using codec::Value;

const QString kImage = "com.vessant.orrel.quillet.windows.image";

QByteArray utf16Of(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

Value limitOf(std::int64_t limit) {
  return Value(Map{{Value("limit"), Value(limit)}});
}

class WineTextReadTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!haveTestDesktop()) GTEST_SKIP() << "needs the test desktop (./quillet test starts it)";
  }

  // Puts bytes on the clipboard from the Wine helper in a format of its own
  // ("text" is CF_UNICODETEXT, as it is given: its NUL is part of the bytes).
  // Wine ends every CF_UNICODETEXT block with a NUL, over its last unit if
  // need be, so a text that ends with its block cannot be given here.
  void offer(WineHelper& helper, const QString& format, const QByteArray& bytes) {
    const QString path = dir_.filePath(format + ".in");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    ASSERT_EQ(helper.command("set " + format + " " + windowsPath(path)), "ok");
  }

  QTemporaryDir dir_;
};

// Each case puts something on the clipboard and reads it with a limit.
TEST_F(WineTextReadTest, ClipboardTextComesAsUtf8UpToTheLimit) {
  enum class Source { WindowsText, WindowsDib, Empty };
  struct Case {
    const char* name;
    Source source;
    QByteArray bytes;  // UTF-16 for a text
    std::int64_t limit;
    std::optional<QByteArray> text;  // nothing: "text_too_large"
  };
  const QString wide = QStringLiteral("gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600");
  const QByteArray dib = QByteArray::fromHex("28000000010000000100000001001800") +
                         QByteArray(24, '\0') + QByteArray::fromHex("112233ff");
  const Case cases[] = {
      {"from a Windows program, up to its first NUL", Source::WindowsText,
       utf16Of(wide + QChar(0) + "after"), 1000, wide.toUtf8()},
      {"an empty text", Source::WindowsText, utf16Of(QString(QChar(0))), 1000, QByteArray("")},
      {"an image only", Source::WindowsDib, dib, 1000, std::nullopt},
      {"an empty clipboard", Source::Empty, {}, 1000, std::nullopt},
      {"exactly the limit in UTF-8 bytes", Source::WindowsText,
       utf16Of(QString(5, QChar(0xfc)) + QChar(0)), 10, QString(5, QChar(0xfc)).toUtf8()},
      // Six units, but twelve UTF-8 bytes.
      {"over the limit in UTF-8 bytes only", Source::WindowsText,
       utf16Of(QString(6, QChar(0xfc)) + QChar(0)), 10, std::nullopt},
      {"over the limit in units", Source::WindowsText, utf16Of(QString(100000, 'x') + QChar(0)),
       99999, std::nullopt},
      // A surrogate pair across the pieces that the conversion takes in turn.
      {"a long text", Source::WindowsText,
       utf16Of(QString((1 << 24) - 1, 'x') + QStringLiteral("\U0001F600") + QChar(0)), 1 << 25,
       QByteArray((1 << 24) - 1, 'x') + QStringLiteral("\U0001F600").toUtf8()},
  };
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper helper;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.source) {
      case Source::WindowsText:
        offer(helper, "text", c.bytes);
        break;
      case Source::WindowsDib:
        offer(helper, "dib", c.bytes);
        break;
      case Source::Empty:
        ASSERT_EQ(helper.command("empty"), "ok");
        break;
    }
    // As the app does, the read is tried again on "Clipboard error".
    std::optional<MethodReply> reply;
    waitUntil([&] {
      reply = host.call(kImage, "readText", limitOf(c.limit));
      return !reply || reply->errorCode != "Clipboard error";
    });
    ASSERT_TRUE(reply);
    const bool noText = c.source == Source::WindowsDib || c.source == Source::Empty;
    if (noText || c.text) {
      ASSERT_EQ(reply->kind, MethodReply::Kind::Success) << reply->errorCode;
      if (noText) {
        EXPECT_TRUE(reply->result.isNull());
      } else {
        const auto* bytes = reply->result.getIf<Bytes>();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())),
            *c.text);
      }
    } else {
      ASSERT_EQ(reply->kind, MethodReply::Kind::Error);
      EXPECT_EQ(reply->errorCode, "text_too_large");
      EXPECT_EQ(reply->errorMessage,
                "The clipboard text is larger than " + std::to_string(c.limit) + " bytes");
    }
  }
}

}  // namespace
}  // namespace quillet::test
