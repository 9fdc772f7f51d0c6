/*
 * Keeps objects in a map keyed by bucket and name, each entry an immutable shared object, and,
 * when a folder is given, mirrors every change to one .bin and one .json file per object. The
 * constructor rebuilds the map from those files. put(), remove() and reset() change the files
 * under the same lock that guards the map. objectResource() gives the service's metadata JSON for
 * an entry, while persistedForm() is the disk form that load() reads back.
 */
#include "tools/cloud-emulator/object_store.h"

#include "tools/cloud-emulator/clock.h"
#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/state_files.h"

namespace emulator {

namespace {

// RFC 6266 form of an object's file name for contentDisposition.
std::string inlineDisposition(const std::string& name) {
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is used: "a/b
  // c.txt" gives "b c.txt", encoded as "b%20c.txt".
  std::string file = name.substr(name.rfind('/') + 1);
  std::string encoded;
  for (unsigned char c : file) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded.push_back(static_cast<char>(c));
    } else {
      // Any other byte becomes %XY from its high and low nibble, so a multi-byte UTF-8 character
      // gets one escape per byte.
      static constexpr char kHex[] = "0123456789ABCDEF";
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return "inline; filename*=utf-8''" + encoded;
}

std::string newDownloadToken() {
  // 32 hex digits from 16 random bytes, grouped 8-4-4-4-12 with hyphens.
  std::string h = hexEncode(randomBytes(16));
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20);
}

Json persistedForm(const StoredObject& o) {
  Json custom = Json::array();
  // Custom metadata is stored as an array of [key, value] pairs, which load() reads back in the
  // same order.
  for (const auto& [key, value] : o.customMetadata) custom.push_back({key, value});
  return {{"bucket", o.bucket},
          {"name", o.name},
          {"contentType", o.contentType},
          {"cacheControl", o.cacheControl},
          {"contentDisposition", o.contentDisposition},
          {"contentEncoding", o.contentEncoding},
          {"contentLanguage", o.contentLanguage},
          {"customMetadata", custom},
          {"generation", o.generation},
          {"createdMs", o.createdMs},
          {"md5", o.md5Base64},
          {"downloadToken", o.downloadToken}};
}

}  // namespace

nlohmann::ordered_json objectResource(const StoredObject& o) {
  // Generation and size are strings here. The etag is the base64 of the generation's decimal text,
  // metageneration is always "1", and both times come from createdMs. An empty encoding or
  // disposition falls back to "identity" or an inline disposition built from the name.
  nlohmann::ordered_json resource = {
      {"name", o.name},
      {"bucket", o.bucket},
      {"generation", std::to_string(o.generation)},
      {"metageneration", "1"},
      {"contentType", o.contentType},
      {"timeCreated", rfc3339(o.createdMs)},
      {"updated", rfc3339(o.createdMs)},
      {"storageClass", "STANDARD"},
      {"size", std::to_string(o.data.size())},
      {"md5Hash", o.md5Base64},
      {"etag", base64Encode(std::to_string(o.generation))},
      {"downloadTokens", o.downloadToken},
      {"contentEncoding", o.contentEncoding.empty() ? "identity" : o.contentEncoding},
      {"contentDisposition",
       o.contentDisposition.empty() ? inlineDisposition(o.name) : o.contentDisposition}};
  if (!o.contentLanguage.empty()) resource["contentLanguage"] = o.contentLanguage;
  if (!o.cacheControl.empty()) resource["cacheControl"] = o.cacheControl;
  if (!o.customMetadata.empty()) {
    nlohmann::ordered_json custom = nlohmann::ordered_json::object();
    for (const auto& [key, value] : o.customMetadata) custom[key] = value;
    resource["metadata"] = custom;
  }
  return resource;
}

ObjectStore::ObjectStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  // An empty folder means memory only: nothing is created, loaded or written.
  if (!folder_.empty()) {
    std::filesystem::create_directories(folder_);
    load();
  }
}

std::filesystem::path ObjectStore::fileFor(const StoredObject& object,
                                           const char* extension) const {
  // The stem is the hex SHA-256 of the bucket, a newline and the name, so both files of an object
  // share one stem and no character of the name reaches the file system.
  return folder_ / (hexEncode(sha256(object.bucket + '\n' + object.name)) + extension);
}

void ObjectStore::load() {
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    // Only metadata files drive loading; temporaries that writeFileAtomically leaves end in .tmp
    // and are skipped.
    if (entry.path().extension() != ".json") continue;
    std::optional<std::string> text = readFile(entry.path());
    Json j = text ? Json::parse(*text, nullptr, false) : Json();
    if (!j.is_object()) continue;  // a file a crash left half written
    StoredObject o;
    o.bucket = stringMember(j, "bucket");
    o.name = stringMember(j, "name");
    o.contentType = stringMember(j, "contentType");
    o.cacheControl = stringMember(j, "cacheControl");
    o.contentDisposition = stringMember(j, "contentDisposition");
    o.contentEncoding = stringMember(j, "contentEncoding");
    o.contentLanguage = stringMember(j, "contentLanguage");
    if (const Json* custom = member(j, "customMetadata"); custom && custom->is_array())
      for (const Json& pair : *custom)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
          o.customMetadata.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    // Missing numbers load as 0.
    o.generation = intMember(j, "generation").value_or(0);
    o.createdMs = intMember(j, "createdMs").value_or(0);
    o.md5Base64 = stringMember(j, "md5");
    o.downloadToken = stringMember(j, "downloadToken");
    // readFile throws when a file exists but cannot be read, and that leaves the constructor. An
    // entry with no data file or an empty name is dropped.
    std::optional<std::string> data = readFile(fileFor(o, ".bin"));
    if (!data || o.name.empty()) continue;
    o.data = std::move(*data);
    auto key = std::make_pair(o.bucket, o.name);
    objects_[key] = std::make_shared<const StoredObject>(std::move(o));
  }
}

std::shared_ptr<const StoredObject> ObjectStore::put(StoredObject object) {
  // Clock, digest and token need no lock, so they are computed before taking it.
  int64_t now = nowMs();
  object.createdMs = now;
  object.md5Base64 = base64Encode(md5(object.data));
  object.downloadToken = newDownloadToken();
  std::lock_guard lock(mutex_);
  // Generations only grow, also for replacements within one microsecond.
  object.generation = now * 1000;
  auto key = std::make_pair(object.bucket, object.name);
  // Example: a replacement in the same millisecond as the stored object computes the same now *
  // 1000, which is not above the stored generation, so it takes stored + 1 instead.
  if (auto it = objects_.find(key);
      it != objects_.end() && it->second->generation >= object.generation)
    object.generation = it->second->generation + 1;
  if (!folder_.empty()) {
    // Data first: metadata without its data is skipped at load.
    writeFileAtomically(fileFor(object, ".bin"), object.data);
    writeFileAtomically(fileFor(object, ".json"), dumpJson(persistedForm(object)));
  }
  // If a write throws, the map is left unchanged. Callers that still hold the old pointer keep
  // seeing the old object.
  auto stored = std::make_shared<const StoredObject>(std::move(object));
  objects_[key] = stored;
  return stored;
}

std::shared_ptr<const StoredObject> ObjectStore::get(const std::string& bucket,
                                                     const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find({bucket, name});
  return it == objects_.end() ? nullptr : it->second;
}

bool ObjectStore::remove(const std::string& bucket, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find({bucket, name});
  if (it == objects_.end()) return false;
  if (!folder_.empty()) {
    // Metadata goes first: if removal stops between the two, only a .bin is left, and load() never
    // reads it.
    std::filesystem::remove(fileFor(*it->second, ".json"));
    std::filesystem::remove(fileFor(*it->second, ".bin"));
  }
  objects_.erase(it);
  return true;
}

std::optional<ObjectStore::Page> ObjectStore::list(const std::string& bucket,
                                                   const std::string& prefix,
                                                   const std::string& delimiter,
                                                   const std::string& pageToken,
                                                   size_t maxResults) const {
  std::string after;
  if (!pageToken.empty()) {
    // A page token is the base64url text of the previous page's last entry. A token that does not
    // decode makes the whole call return nullopt.
    std::optional<std::string> decoded = base64UrlDecode(pageToken);
    if (!decoded) return std::nullopt;
    after = *decoded;
  }
  Page page;
  std::string last;  // the last entry of this page
  size_t count = 0;
  std::lock_guard lock(mutex_);
  // The map orders by bucket, then name, so lower_bound lands on the first name at or after the
  // prefix, and all matches follow in a row.
  for (auto it = objects_.lower_bound({bucket, prefix}); it != objects_.end(); ++it) {
    const auto& [objectBucket, name] = it->first;
    if (objectBucket != bucket || name.compare(0, prefix.size(), prefix) != 0) break;
    std::string entry = name;
    bool isPrefix = false;
    if (!delimiter.empty()) {
      // The delimiter is searched only after the prefix. Example: with prefix "users/u1/" and
      // delimiter "/", "users/u1/a/x" and "users/u1/a/y" both give the entry "users/u1/a/", while
      // "users/u1/b" stays an item.
      size_t cut = name.find(delimiter, prefix.size());
      if (cut != std::string::npos) {
        entry = name.substr(0, cut + delimiter.size());
        isPrefix = true;
      }
    }
    // Names below one prefix come one after another and fold into one entry;
    // entries up to the page token were on earlier pages.
    if ((!pageToken.empty() && entry <= after) || (count && entry == last)) continue;
    // The next token is set only once a further new entry turns up, so a last page holding exactly
    // maxResults entries gets none.
    if (count == maxResults) {
      page.nextPageToken = base64UrlEncode(last);
      break;
    }
    (isPrefix ? page.prefixes : page.items).push_back(entry);
    last = entry;
    ++count;
  }
  return page;
}

void ObjectStore::reset() {
  std::lock_guard lock(mutex_);
  // Only the files of stored objects are removed; other files in the folder stay.
  if (!folder_.empty())
    for (const auto& [key, object] : objects_) {
      std::filesystem::remove(fileFor(*object, ".json"));
      std::filesystem::remove(fileFor(*object, ".bin"));
    }
  objects_.clear();
}

}  // namespace emulator
