/*
 * Checks generateMd5, which digests the UTF-8 bytes of a text, and encodeUtf8, which turns UTF-16
 * into UTF-8. A high surrogate followed by a low one becomes a single four-byte sequence. Any
 * surrogate without its partner becomes the three-byte replacement character, so texts that differ
 * only in which lone surrogate they hold give the same digest.
 */
#include "app/util/md5.h"
#include "app/util/utf8.h"
#include "tests/app/model/printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

TEST(Md5Test, DigestsTheUtf8BytesAsLowercaseHex) {
  struct Case {
    QString text;
    const char* digest;
  };
  const QChar loneHigh(0xD83D);
  const QChar loneLow(0xDE00);
  const std::vector<Case> cases = {
      {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
      {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
      {QString::fromUtf8("caf\xC3\xA9"), "07117fe4a1ebd544965dc19573183da2"},
      {QString::fromUtf16(u"a\0b", 3), "70350f6027bce3713f6b76473084309b"},
      {QString::fromUtf8("\xF0\x9F\x98\x80"), "2a02eac39d716a70ecf37579185927b6"},
      // Unpaired surrogates count as U+FFFD (EF BF BD).
      {QString(loneHigh), "9b759040321a408a5c7768b4511287a6"},
      {QString(loneLow), "9b759040321a408a5c7768b4511287a6"},
      {QString(QStringLiteral("a") + loneLow + u"b"), "ff6405018d5ab2642e35fdba389b7c51"},
      {QString(QStringLiteral("a") + loneHigh + u"b"), "ff6405018d5ab2642e35fdba389b7c51"},
  };
  for (const Case& c : cases) EXPECT_EQ(generateMd5(c.text), QLatin1StringView(c.digest));
}

TEST(Md5Test, Utf8EncodingRepairsOnlyUnpairedSurrogates) {
  const QChar high(0xD83D);
  const QChar low(0xDE00);
  const QByteArray replacement("\xEF\xBF\xBD");
  struct Case {
    QString text;
    QByteArray utf8;
  };
  const std::vector<Case> cases = {
      {QString(high) + low, "\xF0\x9F\x98\x80"},
      {QString(low) + high, replacement + replacement},
      {QString(high) + high + low, replacement + "\xF0\x9F\x98\x80"},
      {QString(high) + low + low, "\xF0\x9F\x98\x80" + replacement},
      {QStringLiteral("x") + high, "x" + replacement},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeUtf8(c.text), c.utf8);
}

}  // namespace
}  // namespace quillet
