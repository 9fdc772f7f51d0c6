#include "app/sync/sync_paths.h"

#include "cloud/app.h"
#include "cloud/errors.h"
#include "core/errors.h"

namespace quillet::syncpaths {

namespace {

cloud::Database& database() {
  cloud::App* app = cloud::App::defaultApp();
  if (!app) throw StateError(QStringLiteral("The cloud app has not been initialised"));
  return app->database();
}

}  // namespace

cloud::DatabaseReference user(const QString& uid) {
  return database().ref(QStringLiteral("users/") + uid);
}

cloud::DatabaseReference latest(const QString& uid) {
  return user(uid).child(QStringLiteral("latest"));
}

cloud::DatabaseReference folders(const QString& uid) {
  return user(uid).child(QStringLiteral("folders"));
}

cloud::DatabaseReference childNode(const cloud::DatabaseReference& parent, const QString& key) {
  if (key.contains(QLatin1Char('/')))
    throw cloud::CloudError(QStringLiteral("invalid-argument"),
                            QStringLiteral("Invalid node name \"%1\"").arg(key));
  return parent.child(key);
}

}  // namespace quillet::syncpaths
