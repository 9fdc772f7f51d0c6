/*
 * Builds the cloud app from one set of options: a single HTTP client is shared by an auth client,
 * a database client and a storage client, and the Database and Storage services hand out
 * references backed by those clients. initializeApp constructs the app, waits for the auth client
 * to restore any kept session, then publishes it as the one default app. When the options are not
 * configured, the HTTP client gets no extra certificate file and the auth client gets no session
 * store, so nothing is kept between runs.
 */
#include "cloud/app.h"

#include "cloud/auth_client.h"
#include "cloud/database_client.h"
#include "cloud/errors.h"
#include "cloud/storage_client.h"

namespace quillet::cloud {
namespace {

// The single default app, owned through this raw pointer once initializeApp releases it;
// deleteDefaultAppForTesting frees it and the destructor resets it.
App* defaultApp_ = nullptr;

class DatabaseService : public Database {
 public:
  explicit DatabaseService(std::shared_ptr<DatabaseClient> client) : client_(std::move(client)) {}
  DatabaseReference ref(const QString& path) override { return DatabaseReference(client_, path); }
  void setPersistenceEnabled(bool enabled) override { client_->setPersistenceEnabled(enabled); }

 private:
  std::shared_ptr<DatabaseClient> client_;
};

class StorageService : public Storage {
 public:
  explicit StorageService(std::shared_ptr<StorageClient> client) : client_(std::move(client)) {}
  StorageReference ref(const QString& path) override { return StorageReference(client_, path); }

 private:
  std::shared_ptr<StorageClient> client_;
};

}  // namespace

bool AppOptions::isConfigured() const {
  return !apiKey.isEmpty() && !projectId.isEmpty() && !databaseURL.isEmpty();
}

struct App::Private {
  AppOptions options;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<AuthClient> auth;
  std::shared_ptr<DatabaseClient> databaseClient;
  std::unique_ptr<DatabaseService> database;
  std::unique_ptr<StorageService> storage;
};

// Construction order matters: the HTTP client must exist before the auth client, and the auth
// client before the database and storage clients, because each is handed to the next.
App::App(AppOptions options) : d(std::make_unique<Private>()) {
  d->options = std::move(options);
  const bool configured = d->options.isConfigured();
  d->http =
      std::make_shared<HttpClient>(configured ? d->options.extraCaCertificatesFile : QString());
  d->auth = std::make_shared<AuthClient>(
      d->http, d->options,
      configured ? makeKeyringSessionStore(d->options.projectId, d->options.apiKey) : nullptr);
  d->databaseClient = std::make_shared<DatabaseClient>(d->http, d->auth, d->options);
  d->databaseClient->followUser();
  d->database = std::make_unique<DatabaseService>(d->databaseClient);
  d->storage = std::make_unique<StorageService>(
      std::make_shared<StorageClient>(d->http, d->auth, d->options));
}

App::~App() {
  if (defaultApp_ == this) defaultApp_ = nullptr;
}

quillet::Task<App*> App::initializeApp(AppOptions options) {
  if (defaultApp_)
    throw CloudError(QStringLiteral("duplicate-app"),
                     QStringLiteral("The default cloud app exists already"));
  std::unique_ptr<App> app(new App(std::move(options)));
  // A session kept from the last run makes the user signed in from the start.
  co_await app->d->auth->restoreSession();
  // Checked again after the await because another initializeApp may have finished while this one
  // waited; the unique_ptr then destroys this app as the error leaves.
  if (defaultApp_)
    throw CloudError(QStringLiteral("duplicate-app"),
                     QStringLiteral("The default cloud app exists already"));
  // Ownership passes to defaultApp_ only after the session restore succeeded; if it throws, the
  // app is destroyed here.
  defaultApp_ = app.release();
  co_return defaultApp_;
}

App* App::defaultApp() {
  return defaultApp_;
}

void App::deleteDefaultAppForTesting() {
  delete defaultApp_;
}

const AppOptions& App::options() const {
  return d->options;
}
Auth& App::auth() {
  return *d->auth;
}
Database& App::database() {
  return *d->database;
}
Storage& App::storage() {
  return *d->storage;
}

}  // namespace quillet::cloud
