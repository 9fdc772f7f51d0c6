#include "app/util/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace quillet {

QString applicationSupportDirectory() {
  // Read here rather than through QStandardPaths, which takes a relative
  // XDG_DATA_HOME as it is: the files would then move with the working folder.
  // The XDG rules say to ignore such a value.
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (!QDir::isAbsolutePath(dataHome))
    dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(dataHome) + QStringLiteral("/com.vessant.orrel/quillet_desk");
}

std::optional<QString> documentsDirectory() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace quillet
