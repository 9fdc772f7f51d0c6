// The cloud app: options, initialisation and the services of the default app.
//
// Contract for the rest of the system (the implementation may add to it, but
// keeps these names and meanings):
//   auto* app = co_await cloud::App::initializeApp(options);  // the "[DEFAULT]" app
//   cloud::App::defaultApp()->auth() / database() / storage()
// With options that are not configured (no project settings), initialisation
// succeeds and every later cloud call fails with CloudError code "not-configured".
#pragma once

#include <QString>

#include <memory>

#include "core/task.h"

namespace quillet::cloud {

class Auth;
class Database;
class Storage;

struct AppOptions {
  QString apiKey;
  QString appId;
  QString messagingSenderId;
  QString projectId;
  QString authDomain;
  QString databaseURL;  // "https://<db>.firebaseio.com", no path
  QString storageBucket;
  QString measurementId;

  // Service endpoints; a deployment (or a test against the local emulator)
  // may point them elsewhere.
  QString identityToolkitUrl = QStringLiteral("https://identitytoolkit.googleapis.com/v1");
  QString secureTokenUrl = QStringLiteral("https://securetoken.googleapis.com/v1");
  QString storageUrl = QStringLiteral("https://firebasestorage.googleapis.com/v0");
  // PEM file with certificate authorities trusted besides the system's own
  // (the emulator's test certificate); empty for none.
  QString extraCaCertificatesFile;

  // True when the options name a project (API key, project id and database URL).
  bool isConfigured() const;
};

class App {
 public:
  // Initialises the default app ("[DEFAULT]") and yields it once it is ready.
  static quillet::Task<App*> initializeApp(AppOptions options);
  // The default app, or null before initializeApp.
  static App* defaultApp();
  // Tears the default app down (tests only).
  static void deleteDefaultAppForTesting();

  const AppOptions& options() const;
  Auth& auth();
  Database& database();
  Storage& storage();

  ~App();

 private:
  explicit App(AppOptions options);
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace quillet::cloud
