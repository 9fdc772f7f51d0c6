// Deployment settings: the values each installation brings along and that are
// never compiled in (cloud project options, the OAuth client of the desktop
// sign-in, endpoint addresses, the product's web-site address).
//
// They are read from a JSON file: the one named by the environment variable
// QUILLET_SETTINGS, else "quillet-settings.json" beside the program. A missing
// file gives empty settings (the cloud is then "not configured"); a file that
// exists but cannot be read or parsed is an error that names the file.
//
//   {
//     "firebase": {
//       "apiKey": "...", "appId": "...", "messagingSenderId": "...", "projectId": "...",
//       "authDomain": "...", "databaseURL": "https://...", "storageBucket": "...",
//       "measurementId": "...",
//       "identityToolkitUrl": "...", "secureTokenUrl": "...", "storageUrl": "..."   (optional)
//     },
//     "google": {
//       "clientId": "...", "clientSecret": "...",
//       "authorizationEndpoint": "https://accounts.google.com/o/oauth2/v2/auth",
//       "tokenEndpoint": "https://oauth2.googleapis.com/token"
//     },
//     "websiteUrl": "https://...",
//     "caCertificates": "/path/to/extra-ca.pem"   (optional; relative to the file)
//   }
#pragma once

#include <QString>

#include "cloud/app.h"

namespace quillet::cloud {

struct GoogleOAuthSettings {
  QString clientId;
  QString clientSecret;
  QString authorizationEndpoint = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
  QString tokenEndpoint = QStringLiteral("https://oauth2.googleapis.com/token");
};

struct DeploymentSettings {
  AppOptions firebase;
  GoogleOAuthSettings google;
  QString websiteUrl;
  // PEM file of certificate authorities trusted besides the system's (absolute
  // path; empty for none). Also copied into firebase.extraCaCertificatesFile.
  QString caCertificatesFile;

  // The path the settings are read from (see above).
  static QString settingsFilePath();
  // Reads the settings; throws quillet::FormatError naming the file when it
  // exists but is unreadable or not a JSON object of the form above.
  static DeploymentSettings load();
  static DeploymentSettings loadFrom(const QString& path);
};

}  // namespace quillet::cloud
