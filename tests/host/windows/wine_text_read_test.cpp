// "readText" of the Windows host's image channel under Wine: the clipboard's
// CF_UNICODETEXT as UTF-8, whichever program put it there.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/host/desktop_host.h"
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
  enum class Source { XProgram, WindowsText, WindowsDib, Empty };
  struct Case {
    const char* name;
    Source source;
    QByteArray bytes;  // UTF-8 for an X program, UTF-16 for a Windows one
    std::int64_t limit;
    std::optional<QByteArray> text;  // nothing: "text_too_large"
  };
  const QString wide = QStringLiteral("gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600");
  const QByteArray dib = QByteArray::fromHex("28000000010000000100000001001800") +
                         QByteArray(24, '\0') + QByteArray::fromHex("112233ff");
  const Case cases[] = {
      {"from an X program", Source::XProgram, wide.toUtf8(), 1000, wide.toUtf8()},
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
      {"over the limit in units", Source::WindowsText,
       utf16Of(QString(100000, 'x') + QChar(0)), 99999, std::nullopt},
      {"over the limit from an X program", Source::XProgram, QByteArray(1001, 'x'), 1000,
       std::nullopt},
  };
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  WineHelper helper;
  ClipboardOffers xclip;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.source) {
      case Source::XProgram:
        ASSERT_TRUE(xclip.offer("UTF8_STRING", c.bytes));
        break;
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
    const auto reply = host.call(kImage, "readText", limitOf(c.limit));
    ASSERT_TRUE(reply);
    const bool noText = c.source == Source::WindowsDib || c.source == Source::Empty;
    if (noText || c.text) {
      ASSERT_EQ(reply->kind, MethodReply::Kind::Success) << reply->errorCode;
      if (noText) {
        EXPECT_TRUE(reply->result.isNull());
      } else {
        const auto* bytes = reply->result.getIf<Bytes>();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())),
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

// Arguments without a usable limit get the Linux host's reply.
TEST_F(WineTextReadTest, BadLimitsGetTheirError) {
  WineHost host;
  ASSERT_TRUE(host.isStarted());
  struct Case {
    const char* name;
    Value arguments;
  };
  const Case cases[] = {
      {"no arguments", Value()},
      {"a list", Value(codec::List{Value(1)})},
      {"a negative limit", limitOf(-1)},
      {"a limit as text", Value(Map{{Value("limit"), Value("1000")}})},
  };
  for (const Case& c : cases) {
    const auto reply = host.call(kImage, "readText", c.arguments);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->kind, MethodReply::Kind::Error) << c.name;
    EXPECT_EQ(reply->errorCode, "bad_arguments") << c.name;
    EXPECT_EQ(reply->errorMessage, std::optional<std::string>("Expected a text limit")) << c.name;
  }
}

}  // namespace
}  // namespace quillet::test
