// The database's order of children: by key, or by the value of one child of
// each (the query's orderByChild).
#pragma once

#include <QCborValue>
#include <QString>
#include <QStringList>

#include <vector>

#include "cloud/database.h"

namespace quillet::cloud {

// The database's key order: keys that read as 32-bit integers come first, in
// numeric order, then every other key as text (UTF-16 code units).
int compareKeys(const QString& a, const QString& b);

// The order of values: null (or missing) < false < true < numbers (by value)
// < texts < maps. Maps are equal to each other in this order.
int compareValues(const QCborValue& a, const QCborValue& b);

// The value at the relative path below node, or null.
QCborValue valueAt(const QCborValue& node, const QStringList& path);

// Sorts the children in place: by the value of the child at orderBy (ties by
// key), or by key when orderBy is empty.
void sortChildren(std::vector<DataSnapshot>& children, const QStringList& orderBy);

}  // namespace quillet::cloud
