/*
 * Builds cloud database references under users/<uid>. latest() and folders() both start from
 * user(), and childNode() adds one key below any reference after checking it.
 */
#include "app/sync/sync_paths.h"

#include "cloud/errors.h"

namespace quillet::syncpaths {

cloud::DatabaseReference user(cloud::Database& database, const QString& uid) {
  return database.ref(QStringLiteral("users/") + uid);
}

cloud::DatabaseReference latest(cloud::Database& database, const QString& uid) {
  return user(database, uid).child(QStringLiteral("latest"));
}

cloud::DatabaseReference folders(cloud::Database& database, const QString& uid) {
  return user(database, uid).child(QStringLiteral("folders"));
}

cloud::DatabaseReference childNode(const cloud::DatabaseReference& parent, const QString& key) {
  // Only "/" is checked here; every other rule on keys is left to child().
  if (key.contains(QLatin1Char('/')))
    throw cloud::CloudError(QStringLiteral("invalid-argument"),
                            QStringLiteral("Invalid node name \"%1\"").arg(key));
  return parent.child(key);
}

}  // namespace quillet::syncpaths
