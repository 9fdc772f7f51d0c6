// Small helpers shared by the kit's tests.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <ostream>

#include "cloud/errors.h"
#include "core/wait.h"
#include "tests/support/qt_printers.h"

namespace quillet::cloud::test {

// The CloudError code of a failed task, "no failure" when it succeeded.
template <typename T>
QString failureCode(quillet::Task<T> task) {
  try {
    quillet::waitFor(std::move(task));
  } catch (const CloudError& error) {
    return error.code();
  }
  return QStringLiteral("no failure");
}

// Whether any file below the folder contains the bytes.
inline bool anyFileContains(const QString& folder, const QByteArray& text) {
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) return true;
  }
  return false;
}

}  // namespace quillet::cloud::test
