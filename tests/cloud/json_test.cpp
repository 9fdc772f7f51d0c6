#include "cloud/json.h"

#include <QCborMap>

#include <gtest/gtest.h>

#include "core/errors.h"

namespace quillet::cloud {
namespace {

TEST(JsonTest, WritesMapsInTheirOwnKeyOrderAndIntegersAsIntegers) {
  QCborMap clip;
  clip.insert(QStringLiteral("zeta"), 1);
  clip.insert(QStringLiteral("alpha"), QCborValue(qint64(1765712345123)));
  clip.insert(QStringLiteral("mid"),
              QCborMap{{QStringLiteral("b"), true}, {QStringLiteral("a"), nullptr}});
  clip.insert(QStringLiteral("d"), 0.5);
  EXPECT_EQ(toJson(clip), R"({"zeta":1,"alpha":1765712345123,"mid":{"b":true,"a":null},"d":0.5})");
}

TEST(JsonTest, RoundTripKeepsOrderTypesAndTexts) {
  const QByteArray texts[] = {
      R"({"b":1,"a":{"y":-9223372036854775808,"x":9223372036854775807}})",
      R"({"t":"quote \" backslash \\ tab \t newline \n bell \u0007 é 漢 😀"})",
      R"({"d":1.5,"e":-0.001,"big":1e+300,"tiny":5e-324})",
      R"("just a text")",
      R"(null)",
      R"(true)",
  };
  for (const QByteArray& text : texts) {
    const QCborValue value = parseJson(text);
    EXPECT_EQ(parseJson(toJson(value)), value) << text.constData();
  }
  EXPECT_TRUE(parseJson("42").isInteger());
  EXPECT_TRUE(parseJson("42.0").isDouble());
  EXPECT_TRUE(parseJson("4e1").isDouble());
  // Beyond 64 bits a number can only be a double.
  EXPECT_DOUBLE_EQ(parseJson("18446744073709551616").toDouble(), 18446744073709551616.0);
}

// A text nobody else holds is read in place: strings with escapes are
// decoded over it. It reads as a copy does, and a shared one stays as it was.
TEST(JsonTest, ReadingInPlaceGivesWhatReadingACopyGives) {
  const QByteArray texts[] = {
      R"({"t":"quote \" backslash \\ tab \t newline \n bell \u0007 é 漢 😀","u":"plain"})",
      R"(["\u00e9\u6f22\ud83d\ude00\/", "a\ud83db", "\ude00", "\n\n\n", ""])",
      R"({"a\nkey":{"b":"x\\y"},"n":[1,2.5,null,true]})",
  };
  for (const QByteArray& text : texts) {
    const QCborValue copy = parseJson(text);
    EXPECT_EQ(parseJsonInPlace(QByteArray(text.constData(), text.size())), copy)
        << text.constData();
    QByteArray shared = text;
    EXPECT_EQ(parseJsonInPlace(std::move(shared)), copy);
    EXPECT_EQ(text, QByteArray(text.constData()));
  }
  EXPECT_THROW(parseJsonInPlace(QByteArray(R"({"a":"\n)")), quillet::FormatError);
}

TEST(JsonTest, ReadsEscapesAndSurrogatePairs) {
  EXPECT_EQ(parseJson(R"("\u00e9\u6f22\ud83d\ude00\/")").toString(), QString::fromUtf8("é漢😀/"));
  // A lone surrogate half cannot be UTF-8: it becomes the replacement character.
  EXPECT_EQ(parseJson(R"("a\ud83db")").toString(), QString::fromUtf8("a\uFFFDb"));
  EXPECT_EQ(parseJson(R"("\ude00")").toString(), QString::fromUtf8("\uFFFD"));
  EXPECT_EQ(toJson(QString::fromUtf8("\x01")), R"("\u0001")");
}

TEST(JsonTest, ArraysBecomeMapsKeyedByIndex) {
  const QCborValue value = parseJson(R"({"list":[10,"x",[]],"empty":[]})");
  const QCborMap list = value[QStringLiteral("list")].toMap();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.value(QStringLiteral("0")), QCborValue(10));
  EXPECT_EQ(list.value(QStringLiteral("1")), QCborValue(QStringLiteral("x")));
  EXPECT_TRUE(list.value(QStringLiteral("2")).isMap());
  EXPECT_TRUE(value[QStringLiteral("empty")].toMap().isEmpty());
}

TEST(JsonTest, ValuesJsonCannotCarryAreWrittenSafely) {
  EXPECT_EQ(toJson(QCborValue(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(toJson(QCborValue(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(toJson(QCborValue()), "null");  // undefined
  EXPECT_EQ(toJson(QCborValue(QByteArray("\xff\xfe"))), R"("__4")");
  EXPECT_EQ(toJson(QCborMap{{1, 2}}), R"({"1":2})");
}

TEST(JsonTest, MalformedTextFailsWithAFormatError) {
  const char* texts[] = {
      "",       "   ",           "{",       "{\"a\"}",   "{\"a\":}", "{\"a\":1,}", "[1,]", "[1 2]",
      "\"open", "\"tab\there\"", "\"\\x\"", "\"\\u12\"", "01",       "-",          "1.",   "1e",
      "+1",     "nul",           "truex",   "{} {}",     "{1:2}",    "\"\xff\"",
  };
  for (const char* text : texts)
    EXPECT_THROW(parseJson(QByteArrayView(text, qstrlen(text))), quillet::FormatError) << text;
  // Deep nesting is refused before it can exhaust the stack.
  EXPECT_THROW(parseJson(QByteArray(100000, '[')), quillet::FormatError);
}

}  // namespace
}  // namespace quillet::cloud
