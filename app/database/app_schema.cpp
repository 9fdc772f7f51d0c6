#include "app/database/app_schema.h"

namespace quillet {

namespace {

// Version 1. One record per clip, keyed by a 64-bit id that the clip itself
// never carries; AUTOINCREMENT so that a clip stored anew never gets the key
// of one removed before. "content" is the clip's identity: the clip store's
// writes keep it unique, null included. The index "content" is hashed: it is
// on contentKey, a hash of the content (content_key.h), not on the text. The
// (state, timestamp) index serves the live list (state 0, newest first)
// without a sort. Booleans are stored as 0 and 1.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE Clip (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  content TEXT,
  contentHash TEXT,
  favourite INTEGER,
  folderId INTEGER,
  imageByteSize INTEGER,
  imageHeight INTEGER,
  imageId TEXT,
  imageStorageKey TEXT,
  imageThumbnailByteSize INTEGER,
  imageThumbnailStorageKey TEXT,
  imageWidth INTEGER,
  isImage INTEGER,
  payloadType INTEGER,
  priority INTEGER,
  safeBox INTEGER,
  state INTEGER,
  tags TEXT,
  timestamp INTEGER,
  title TEXT,
  contentKey INTEGER
);
CREATE INDEX content ON Clip (contentKey);
CREATE INDEX folderId ON Clip (folderId);
CREATE INDEX stateTimestamp ON Clip (state, timestamp);

CREATE TABLE Folder (
  id INTEGER PRIMARY KEY,
  name TEXT,
  "order" INTEGER
);
CREATE INDEX "order" ON Folder ("order");
)sql";

// "QLLT": marks a database file as Quillet's.
constexpr qint32 kApplicationId = 0x514c4c54;

}  // namespace

const Schema& appSchema() {
  static const Schema schema{
      {kVersion1}, {QStringLiteral("Clip"), QStringLiteral("Folder")}, kApplicationId};
  return schema;
}

}  // namespace quillet
