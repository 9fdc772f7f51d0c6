/*
 * Checks jsonText on CBOR values. Map keys keep insertion order, NaN and infinity become null, and
 * control characters are escaped while DEL, "/" and non-ASCII stay raw. Byte arrays become
 * unpadded base64url: the bytes ff 00 give "_wA".
 */
#include "app/util/json_text.h"
#include "tests/model/printers.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quillet {
namespace {

TEST(JsonTextTest, WritesCompactJsonInTheGivenOrder) {
  QCborMap nested;
  nested.insert(QStringLiteral("z"), 1);
  nested.insert(QStringLiteral("a"), QCborArray{true, false, nullptr, 2.5, -7});
  nested.insert(QStringLiteral("m"), QCborMap());
  struct Case {
    QCborValue value;
    QString json;
  };
  const std::vector<Case> cases = {
      {nested, R"({"z":1,"a":[true,false,null,2.5,-7],"m":{}})"},
      {QCborValue(), "null"},
      {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
      {0.1, "0.1"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {QString::fromUtf16(u"\"\\/\b\f\n\r\t\x01\x1f\x7f\u00e9\u2028", 13),
       QString::fromUtf16(uR"("\"\\/\b\f\n\r\t\u0001\u001f)"
                          u"\x7f\u00e9\u2028\"")},
      {QByteArray("\xff\x00", 2), R"("_wA")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jsonText(c.value), c.json) << c.value.toDiagnosticNotation().toStdString();
}

}  // namespace
}  // namespace quillet
