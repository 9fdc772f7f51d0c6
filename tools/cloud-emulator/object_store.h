// Storage objects of the emulated buckets: bytes and metadata, thread-safe,
// kept in the state folder (objects/<digest of bucket and name>.json and
// .bin; object names never become file names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/cloud-emulator/json_util.h"

namespace emulator {

struct StoredObject {
  std::string bucket;
  std::string name;
  std::string contentType;
  std::string cacheControl;
  std::string contentDisposition;
  std::string contentEncoding;
  std::string contentLanguage;
  std::vector<std::pair<std::string, std::string>> customMetadata;  // in the order given
  std::string data;
  int64_t generation = 0;  // microseconds since the epoch, as the service's
  int64_t createdMs = 0;
  std::string md5Base64;
  std::string downloadToken;
};

// The metadata resource of an object as the service returns it.
nlohmann::ordered_json objectResource(const StoredObject& object);

class ObjectStore {
 public:
  // Keeps the objects in `folder` when it is not empty, else in memory only.
  explicit ObjectStore(std::filesystem::path folder);

  // Stores a new object or replaces one of the same bucket and name; fills
  // in generation, times, digest and download token.
  std::shared_ptr<const StoredObject> put(StoredObject object);
  std::shared_ptr<const StoredObject> get(const std::string& bucket, const std::string& name) const;
  bool remove(const std::string& bucket, const std::string& name);

  struct Page {
    std::vector<std::string> items;     // object names
    std::vector<std::string> prefixes;  // "dir/sub/"
    std::string nextPageToken;          // empty on the last page
  };
  // Names that start with `prefix`, those continuing past `delimiter` (when
  // not empty) folded into prefixes; `maxResults` entries (items and
  // prefixes together) after the one that `pageToken` names.
  std::optional<Page> list(const std::string& bucket, const std::string& prefix,
                           const std::string& delimiter, const std::string& pageToken,
                           size_t maxResults) const;

  void reset();

 private:
  std::filesystem::path fileFor(const StoredObject& object, const char* extension) const;
  void load();

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const StoredObject>> objects_;
};

}  // namespace emulator
