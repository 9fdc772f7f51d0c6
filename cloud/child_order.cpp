/*
 * Puts database children into the database's order. compareKeys puts keys that integerKey reads as
 * 32-bit integers before all others. compareValues ranks values by type through rank(), then by
 * number or text. valueAt digs a child's sort value out by path. sortChildren combines them: it
 * sorts by key alone when orderBy is empty, and otherwise by the value at that path, with key
 * order breaking ties.
 */
#include "cloud/child_order.h"

#include <QCborMap>

#include <algorithm>
#include <numeric>

namespace quillet::cloud {
namespace {

// The integer a key stands for, when it is written as the database writes
// integer keys: an optional minus and digits without a leading zero.
bool integerKey(const QString& key, qint64& value) {
  const qsizetype n = key.size();
  // "-2147483648" is 11 characters, so a longer key cannot be a 32-bit integer. The cap also keeps
  // the digit loop from overflowing qint64.
  if (n == 0 || n > 11) return false;
  qsizetype i = key[0] == QLatin1Char('-') ? 1 : 0;
  if (i == n) return false;
  // Leading zeros and "-0" make a text key: "007" and "-0" are texts, while "0" alone is an
  // integer.
  if (key[i] == QLatin1Char('0') && (n - i > 1 || i == 1)) return false;
  qint64 result = 0;
  for (; i < n; ++i) {
    const QChar c = key[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    result = result * 10 + (c.unicode() - '0');
  }
  value = key[0] == QLatin1Char('-') ? -result : result;
  // A key that parses but does not fit, such as "9999999999", falls back to being a text key.
  return value >= INT32_MIN && value <= INT32_MAX;
}

int rank(const QCborValue& value) {
  switch (value.type()) {
    case QCborValue::False:
      return 1;
    case QCborValue::True:
      return 2;
    case QCborValue::Integer:
    case QCborValue::Double:
      return 3;
    case QCborValue::String:
      return 4;
    case QCborValue::Map:
    case QCborValue::Array:
      return 5;
    default:
      return 0;  // null, undefined and the rest
  }
}

template <typename T>
int sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareKeys(const QString& a, const QString& b) {
  qint64 x = 0, y = 0;
  const bool ai = integerKey(a, x), bi = integerKey(b, y);
  if (ai && bi) return sign(x, y);
  // Integer keys precede text keys, so "2" < "10" < "a".
  if (ai != bi) return ai ? -1 : 1;
  // QString::compare is case-sensitive on UTF-16 code units, so "B" (0x42) sorts before "a"
  // (0x61).
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareValues(const QCborValue& a, const QCborValue& b) {
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Two integers are compared exactly, because large values would lose precision as doubles. A mix
  // of integer and double is compared as doubles.
  if (ra == 3) {
    if (a.isInteger() && b.isInteger()) return sign(a.toInteger(), b.toInteger());
    return sign(a.toDouble(), b.toDouble());
  }
  if (ra == 4) {
    const int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Values of the same non-numeric, non-text rank count as equal: two falses, two nulls, two maps.
  // Their order is then left to the keys.
  return 0;
}

QCborValue valueAt(const QCborValue& node, const QStringList& path) {
  QCborValue value = node;
  for (const QString& segment : path) {
    if (!value.isMap()) return QCborValue(nullptr);
    value = value.toMap().value(segment);
  }
  // A member absent at the last step reads as undefined and is reported as null, so it sorts first
  // with rank 0.
  return value.isUndefined() ? QCborValue(nullptr) : value;
}

void sortChildren(std::vector<DataSnapshot>& children, const QStringList& orderBy) {
  if (orderBy.isEmpty()) {
    std::sort(children.begin(), children.end(), [](const DataSnapshot& a, const DataSnapshot& b) {
      return compareKeys(a.key(), b.key()) < 0;
    });
    return;
  }
  // Read every sort value once rather than at every comparison.
  std::vector<QCborValue> sortValues;
  sortValues.reserve(children.size());
  for (const DataSnapshot& child : children) sortValues.push_back(valueAt(child.value(), orderBy));
  // Sorting a permutation of indices keeps each snapshot paired with its precomputed value. The
  // snapshots are then moved only once.
  std::vector<std::size_t> order(children.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const int c = compareValues(sortValues[x], sortValues[y]);
    if (c != 0) return c < 0;
    return compareKeys(children[x].key(), children[y].key()) < 0;
  });
  std::vector<DataSnapshot> sorted;
  sorted.reserve(children.size());
  for (std::size_t i : order) sorted.push_back(std::move(children[i]));
  children = std::move(sorted);
}

}  // namespace quillet::cloud
