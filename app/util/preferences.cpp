#include "app/util/preferences.h"

#include "app/util/app_paths.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>

namespace quillet {

Preferences& Preferences::instance() {
  static Preferences preferences;
  return preferences;
}

Preferences::Preferences(QString filePath) : fixedPath_(std::move(filePath)) {}

Preferences::~Preferences() {
  delete watcher_;
}

QString Preferences::defaultFilePath() {
  return applicationSupportDirectory() + QStringLiteral("/preferences.ini");
}

QString Preferences::filePath() const {
  return fixedPath_.isEmpty() ? defaultFilePath() : fixedPath_;
}

QSettings& Preferences::settings() {
  const QString path = filePath();
  if (!settings_ || settings_->fileName() != path) {
    const bool moved = settings_ && settings_->fileName() != path;
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (moved) aimWatcher();
  }
  return *settings_;
}

QVariantMap Preferences::values() {
  QSettings& store = settings();
  QVariantMap map;
  // As texts: a value set here is a boolean, the same value read back from
  // the file its text.
  for (const QString& key : store.allKeys()) map.insert(key, store.value(key).toString());
  return map;
}

void Preferences::watchFile() {
  if (watcher_ || !QCoreApplication::instance()) return;
  seen_ = values();
  watcher_ = new QFileSystemWatcher(QCoreApplication::instance());
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &Preferences::fileTouched);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &Preferences::fileTouched);
  aimWatcher();
}

void Preferences::aimWatcher() {
  if (!watcher_) return;
  const QString path = filePath();
  // The file itself afresh: a write replaces it with a new one, whose
  // changes the old watch would not see.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (QFileInfo::exists(path)) watcher_->addPath(path);
  // Its folder tells of the file's making and replacement; while the folder
  // is missing, the nearest one above it that exists tells of its making.
  QString folder = QFileInfo(path).absolutePath();
  while (!QFileInfo(folder).isDir()) {
    const QString above = QFileInfo(folder).absolutePath();
    if (above == folder) break;
    folder = above;
  }
  const QStringList folders = watcher_->directories();
  if (folders == QStringList{folder}) return;
  if (!folders.isEmpty()) watcher_->removePaths(folders);
  watcher_->addPath(folder);
}

void Preferences::fileTouched() {
  aimWatcher();
  try {
    reload();
  } catch (const std::exception&) {
    // Read again at the file's next change; the values read before stay.
  }
}

void Preferences::tellChanges() {
  QVariantMap now = values();
  if (now == seen_) return;
  seen_ = std::move(now);
  Q_EMIT changed();
}

void Preferences::reload() {
  QSettings& store = settings();
  store.sync();
  const QSettings::Status status = store.status();
  // QSettings keeps the first error status for good; a fresh instance reads the
  // file again when it is next used.
  if (status != QSettings::NoError) settings_.reset();
  // A malformed line (FormatError) is skipped and the rest is kept; a file
  // that cannot be read at all is a failure.
  if (status == QSettings::AccessError)
    throw StateError(QStringLiteral("Unable to read the preferences file ") + filePath());
  tellChanges();
}

std::optional<bool> Preferences::getBool(QAnyStringView key) {
  const QVariant value = settings().value(key);
  // The INI format keeps no types: a boolean comes back as the text "true" or
  // "false" once the file has been re-read.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    if (text == u"true") return true;
    if (text == u"false") return false;
  }
  return std::nullopt;
}

bool Preferences::setBool(QAnyStringView key, bool value) {
  QSettings& store = settings();
  store.setValue(key, value);
  store.sync();
  const QSettings::Status status = store.status();
  // Start afresh from the file after any error: QSettings keeps its first error
  // status for good, and a value that could not be saved must not linger in
  // memory as if it were stored.
  if (status != QSettings::NoError) settings_.reset();
  // FormatError comes from reading a file with malformed lines, which Qt then
  // rewrites whole; only AccessError says the file could not be written.
  if (status == QSettings::AccessError) return false;
  aimWatcher();  // the folder and the file may be new
  tellChanges();
  return true;
}

}  // namespace quillet
