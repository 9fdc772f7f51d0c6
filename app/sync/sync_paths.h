// The nodes of the signed-in user's branch of the cloud database, as the
// cloud sync (sync_helper.h) uses them:
//
//   users/<uid>                  user()
//   users/<uid>/latest           latest(): one child per clip
//   users/<uid>/folders          folders(): one child per folder
//
// Each in the cloud database given.
#pragma once

#include <QString>

#include "cloud/database.h"

namespace quillet::syncpaths {

cloud::DatabaseReference user(cloud::Database& database, const QString& uid);
cloud::DatabaseReference latest(cloud::Database& database, const QString& uid);
cloud::DatabaseReference folders(cloud::Database& database, const QString& uid);

// The child `key` of `parent`. Clip keys come from clips, which may come from
// other devices with any image id: a key holding "/" would name a node further
// down instead of a child, so it is refused (CloudError "invalid-argument"),
// like every other key the database does not allow.
cloud::DatabaseReference childNode(const cloud::DatabaseReference& parent, const QString& key);

}  // namespace quillet::syncpaths
