/*
 * Reads the deployment's JSON settings file into DeploymentSettings. load() locates the file
 * through settingsFilePath() and hands it to loadFrom(): the QUILLET_SETTINGS environment variable
 * when set, otherwise quillet-settings.json beside the executable. A missing file yields default
 * settings. An unreadable file, a document that is not an object, or a member of the wrong type
 * throws FormatError naming the path. Absent or null members leave their defaults untouched, and
 * members not named here are ignored.
 */
#include "cloud/deployment_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/errors.h"

namespace quillet::cloud {
namespace {

// Takes a text member when present; anything but a text is an error.
void readText(const QJsonObject& object, const char* key, QString& into, const QString& path) {
  const QJsonValue value = object.value(QLatin1String(key));
  // Null is treated like an absent member, so "apiKey": null keeps the default.
  if (value.isUndefined() || value.isNull()) return;
  if (!value.isString())
    throw quillet::FormatError(QStringLiteral("Deployment settings %1: \"%2\" must be a text")
                                   .arg(path, QLatin1String(key)));
  into = value.toString();
}

QJsonObject readObject(const QJsonObject& object, const char* key, const QString& path) {
  const QJsonValue value = object.value(QLatin1String(key));
  // A missing section gives an empty object, so every readText on it finds nothing and changes
  // nothing.
  if (value.isUndefined() || value.isNull()) return {};
  if (!value.isObject())
    throw quillet::FormatError(QStringLiteral("Deployment settings %1: \"%2\" must be an object")
                                   .arg(path, QLatin1String(key)));
  return value.toObject();
}

}  // namespace

QString DeploymentSettings::settingsFilePath() {
  const QString named = qEnvironmentVariable("QUILLET_SETTINGS");
  if (!named.isEmpty()) return named;
  return QDir(QCoreApplication::applicationDirPath())
      .filePath(QStringLiteral("quillet-settings.json"));
}

DeploymentSettings DeploymentSettings::load() {
  return loadFrom(settingsFilePath());
}

DeploymentSettings DeploymentSettings::loadFrom(const QString& path) {
  DeploymentSettings settings;
  QFile file(path);
  // A missing file is not an error; the defaults are returned unchanged.
  if (!file.exists()) return settings;
  if (!file.open(QIODevice::ReadOnly))
    throw quillet::FormatError(
        QStringLiteral("Deployment settings %1 cannot be read: %2").arg(path, file.errorString()));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  // A top-level array or other non-object value is rejected just like a parse error.
  if (error.error != QJsonParseError::NoError || !document.isObject())
    throw quillet::FormatError(QStringLiteral("Deployment settings %1 are not a JSON object: %2")
                                   .arg(path, error.errorString()));
  const QJsonObject root = document.object();

  // The "firebase" section fills the AppOptions that the cloud clients are built from.
  const QJsonObject firebase = readObject(root, "firebase", path);
  AppOptions& options = settings.firebase;
  readText(firebase, "apiKey", options.apiKey, path);
  readText(firebase, "appId", options.appId, path);
  readText(firebase, "messagingSenderId", options.messagingSenderId, path);
  readText(firebase, "projectId", options.projectId, path);
  readText(firebase, "authDomain", options.authDomain, path);
  readText(firebase, "databaseURL", options.databaseURL, path);
  readText(firebase, "storageBucket", options.storageBucket, path);
  readText(firebase, "measurementId", options.measurementId, path);
  readText(firebase, "identityToolkitUrl", options.identityToolkitUrl, path);
  readText(firebase, "secureTokenUrl", options.secureTokenUrl, path);
  readText(firebase, "storageUrl", options.storageUrl, path);

  const QJsonObject google = readObject(root, "google", path);
  readText(google, "clientId", settings.google.clientId, path);
  readText(google, "clientSecret", settings.google.clientSecret, path);
  readText(google, "authorizationEndpoint", settings.google.authorizationEndpoint, path);
  readText(google, "tokenEndpoint", settings.google.tokenEndpoint, path);

  readText(root, "websiteUrl", settings.websiteUrl, path);
  // An empty "caCertificates" text is treated the same as leaving the member out.
  QString ca;
  readText(root, "caCertificates", ca, path);
  if (!ca.isEmpty()) {
    // A relative name is resolved against the settings file's folder, not the working directory.
    // An absolute name is kept as given. The result also becomes the extra CA file in the cloud
    // options.
    settings.caCertificatesFile = QFileInfo(path).dir().absoluteFilePath(ca);
    options.extraCaCertificatesFile = settings.caCertificatesFile;
  }
  return settings;
}

}  // namespace quillet::cloud
