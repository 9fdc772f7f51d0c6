#include "cloud/json.h"

#include <QCborMap>
#include <QStringList>

#include <iterator>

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

// A text with many objects and arrays (a node of thousands of clips) is read
// in another way, which must give what reading its parts one by one gives,
// keys in their order and repeated keys included, and fail as they fail.
TEST(JsonTest, ATextOfManyContainersReadsAsItsPartsDo) {
  const QByteArray parts[] = {
      R"({"content":"line\nnext \"q\" \u00e9\ud83d\ude00","timestamp":1765712345000,"pin":true})",
      R"({"z":{"deep":{"deeper":[1,[2,{"x":null}]]}},"a":[],"m":{}})",
      R"({"same":1,"same":{"twice":2},"n":-9223372036854775808,"d":0.25})",
      R"([{"in":"array"},"text",-0,1e400])",
      R"("a plain text")",
  };
  QByteArray text = "{";
  QStringList keys;
  for (int i = 0; i < 100; ++i) {
    const QString key = QStringLiteral("clip%1").arg(99 - i);
    keys.append(key);
    text += (i ? ",\n " : "") + ('"' + key.toUtf8() + "\" : ") + parts[i % std::size(parts)];
  }
  text += "}";
  for (const QCborValue& value : {parseJson(text), parseJsonInPlace(QByteArray(text))}) {
    const QCborMap map = value.toMap();
    ASSERT_EQ(map.size(), keys.size());
    qsizetype i = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++i) {
      EXPECT_EQ(it.key().toString(), keys[i]);
      EXPECT_EQ(it.value(), parseJson(parts[i % std::size(parts)])) << i;
    }
  }

  // The same fault, after many containers, is reported at its own offset.
  QByteArray many = "[";
  for (int i = 0; i < 100; ++i) many += "{},";
  for (const char* fault : {R"({"a":})", R"([1 2])", R"({"a":1,})", R"({1:2})", R"(["open)"}) {
    const auto message = [](const QByteArray& text) {
      try {
        parseJson(text);
      } catch (const quillet::FormatError& error) {
        return error.message();
      }
      return QStringLiteral("no error");
    };
    const QString few = message("[" + QByteArray(fault) + "]");
    const QString shifted = message(many + fault + "]");
    ASSERT_TRUE(few.startsWith(QStringLiteral("Malformed JSON at offset "))) << fault;
    const qsizetype offset = few.section(QLatin1Char(' '), 4, 4).chopped(1).toLongLong();
    EXPECT_EQ(shifted, QString(few).replace(QStringLiteral("offset %1:").arg(offset),
                                            QStringLiteral("offset %1:").arg(offset + 300)))
        << fault;
  }
}

}  // namespace
}  // namespace quillet::cloud
