/*
 * Checks how a Folder record is read from and written to a CBOR map. Reading turns texts and reals
 * into integers through map_reading::readInteger, leaves the name empty when it is null or
 * missing, and falls back to kAutoKeyMarker and order 10000 when a value cannot be used. It also
 * checks that a name of the wrong type fails with TypeError, and that JSON text, the display
 * string and copyWith behave as expected.
 */
#include "app/model/folder.h"
#include "app/model/map_reading.h"
#include "core/errors.h"
#include "tests/app/model/printers.h"

#include <QCborArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quillet {
namespace {

// Undefined arguments leave their key out of the map entirely, so kMissing tests an absent key
// while kNull tests a key that is present with an explicit null.
QCborMap folderMap(const QCborValue& id, const QCborValue& name, const QCborValue& order) {
  QCborMap map;
  if (!id.isUndefined()) map.insert(QStringLiteral("id"), id);
  if (!name.isUndefined()) map.insert(QStringLiteral("name"), name);
  if (!order.isUndefined()) map.insert(QStringLiteral("order"), order);
  return map;
}

// A default QCborValue is undefined, which folderMap treats as "leave this key out".
const QCborValue kMissing;
const QCborValue kNull(nullptr);

TEST(FolderTest, FromMapReadsTextsAndRealsAsIntegers) {
  // The text "42" becomes 42, a null name becomes an empty name, and the real 3.9 is cut to 3
  // rather than rounded.
  EXPECT_EQ(Folder::fromMap(folderMap("42", kNull, 3.9)), Folder(42, QString(), 3));
  EXPECT_EQ(Folder::fromMap(folderMap(7, "Work", 2)), Folder(7, "Work", 2));
}

TEST(FolderTest, FromMapWithoutUsableValuesGivesTheMarkerAndOrder10000) {
  for (const QCborValue& unusable :
       {kMissing, kNull, QCborValue("letters"), QCborValue(true), QCborValue(QCborArray{1}),
        QCborValue(QCborMap()), QCborValue(QByteArray("1")),
        QCborValue(std::numeric_limits<double>::quiet_NaN())}) {
    // The same unusable value is used for both id and order, and the name is left missing, so one
    // loop covers both integer fallbacks and the empty-name default.
    const Folder folder = Folder::fromMap(folderMap(unusable, kMissing, unusable));
    EXPECT_EQ(folder.id(), kAutoKeyMarker) << unusable.toDiagnosticNotation().toStdString();
    EXPECT_EQ(folder.order(), 10000);
    EXPECT_EQ(folder.name(), u"");
  }
  // An empty map must equal a default Folder, which toString below shows as id qint64 minimum and
  // order 10000.
  EXPECT_EQ(Folder::fromMap({}), Folder());
}

TEST(FolderTest, IntegerReadingOfTextsAndNumbers) {
  const qint64 max = std::numeric_limits<qint64>::max();
  const qint64 min = std::numeric_limits<qint64>::min();
  struct Case {
    QCborValue value;
    std::optional<qint64> expected;
  };
  // Reals are cut toward zero (-2.9 gives -2) and are rejected when out of range. Texts are
  // trimmed, may carry one sign and a 0x or 0X prefix, and must fit qint64 exactly, so
  // "9223372036854775807" is accepted and "9223372036854775808" is not. Decimal points, exponents,
  // inner spaces, doubled signs and non-ASCII digits all give nothing.
  const std::vector<Case> cases = {
      {5, 5},
      {QCborValue(min), min},
      {-2.9, -2},
      {0.99, 0},
      {1e300, std::nullopt},
      {-std::numeric_limits<double>::infinity(), std::nullopt},
      {"17", 17},
      {"  17\t\n", 17},
      {QString::fromUtf8("\xE2\x80\x83"
                         "17\xC2\xA0"),
       17},  // Unicode spaces
      {"+17", 17},
      {"-17", -17},
      {"007", 7},
      {"0x1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {" -0x10 ", -16},
      {"+0x10", 16},
      {"9223372036854775807", max},
      {"-9223372036854775808", min},
      {"0x7fffffffffffffff", max},
      {"-0x8000000000000000", min},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"0x8000000000000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"0x1g", std::nullopt},
      {QString::fromUtf8("\xD9\xA3"), std::nullopt},  // a non-ASCII digit
      {"x10", std::nullopt},
      {kNull, std::nullopt},
      {false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(map_reading::readInteger(c.value), c.expected)
        << c.value.toDiagnosticNotation().toStdString();
}

TEST(FolderTest, FromMapRejectsANameThatIsNotAText) {
  for (const QCborValue& name : {QCborValue(1), QCborValue(false), QCborValue(QCborArray())}) {
    try {
      // This line is reached only if fromMap did not throw, so reaching it records a failure.
      Folder::fromMap(folderMap(1, name, 1));
      ADD_FAILURE() << name.toDiagnosticNotation().toStdString();
    } catch (const TypeError& error) {
      // The message must name the offending key in quotes, so a maintainer can tell which field
      // was wrong.
      EXPECT_TRUE(error.message().contains(u"\"name\"")) << error.message().toStdString();
    }
  }
}

TEST(FolderTest, MapJsonTextAndCopy) {
  const Folder folder(12, QString::fromUtf8("Caf\xC3\xA9 \"1\""), -3);
  const QCborMap map = folder.toMap();
  ASSERT_EQ(map.size(), 3);
  // Keys come out in the order id, name, order, and the JSON text below depends on that order.
  EXPECT_EQ(map.keys(), (QList<QCborValue>{"id", "name", "order"}));
  EXPECT_EQ(Folder::fromMap(map), folder);
  EXPECT_EQ(folder.toJson(), QString::fromUtf8(R"({"id":12,"name":"Café \"1\"","order":-3})"));
  // toString shows the name raw, without quotes or escapes.
  EXPECT_EQ(folder.toString(),
            QString::fromUtf8("Folder(id: 12, name: Caf\xC3\xA9 \"1\", order: -3)"));
  EXPECT_EQ(Folder().toString(), "Folder(id: -9223372036854775808, name: , order: 10000)");

  const Folder renamed = folder.copyWith("Home");
  EXPECT_EQ(renamed, Folder(12, "Home", -3));
  // copyWith returns a new folder with only the name changed; the original keeps its old name.
  EXPECT_EQ(folder.name(), QString::fromUtf8("Caf\xC3\xA9 \"1\""));
}

}  // namespace
}  // namespace quillet
