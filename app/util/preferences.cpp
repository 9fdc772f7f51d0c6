#include "app/util/preferences.h"

#include "app/util/app_paths.h"
#include "core/errors.h"

#include <QSettings>

namespace quillet {

Preferences& Preferences::instance() {
  static Preferences preferences;
  return preferences;
}

Preferences::Preferences(QString filePath) : fixedPath_(std::move(filePath)) {}

Preferences::~Preferences() = default;

QString Preferences::defaultFilePath() {
  return applicationSupportDirectory() + QStringLiteral("/preferences.ini");
}

QString Preferences::filePath() const {
  return fixedPath_.isEmpty() ? defaultFilePath() : fixedPath_;
}

QSettings& Preferences::settings() {
  const QString path = filePath();
  if (!settings_ || settings_->fileName() != path)
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
  return *settings_;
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
  return status != QSettings::AccessError;
}

}  // namespace quillet
