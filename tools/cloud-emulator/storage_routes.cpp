/*
 * Serves the storage routes by building a fresh StorageHandler for each request around the shared
 * Services and running one of its four actions. Each action first checks that the path names the
 * configured bucket. Before touching the store, it also checks that the request's ID token owns
 * the target below users/<uid>/. Any failed check sends a service-style error and ends the action.
 * Uploads are parsed from a two-part multipart body into a StoredObject that the store completes;
 * list, get and remove use the store directly.
 */
#include "tools/cloud-emulator/storage_routes.h"

#include <charconv>

#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/http_reply.h"
#include "tools/cloud-emulator/multipart.h"
#include "tools/cloud-emulator/utf8.h"

namespace emulator {

namespace {

// Object names as the service takes them: 1 to 1024 bytes of UTF-8 without
// line breaks or other control characters, and not "." or "..".
std::string nameError(const std::string& name) {
  // Sizes count bytes, not characters. A name that is not UTF-8 is refused before the scan for
  // control characters.
  if (name.empty() || name.size() > 1024) return "Object names must be 1 to 1024 bytes long.";
  if (!isValidUtf8(name)) return "Object names must be UTF-8.";
  if (name == "." || name == "..") return "Object names may not be . or ..";
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return "Object names may not contain control characters.";
  return {};
}

// Lives for one request only and holds references to its request and response, which outlive it.
class StorageHandler {
 public:
  StorageHandler(Services& s, const httplib::Request& req, httplib::Response& res)
      : s_(s), req_(req), res_(res) {}

  void upload();
  void list();
  void get();
  void remove();

 private:
  bool knownBucket();
  // Whether the request's ID token may touch what lies below `prefix`.
  bool authorize(const std::string& prefix);
  bool readMetadata(const nlohmann::ordered_json& metadata, StoredObject& object);

  Services& s_;
  const httplib::Request& req_;
  httplib::Response& res_;
};

bool StorageHandler::knownBucket() {
  // matches[1] is the bucket group of the route pattern; only the configured bucket exists.
  if (req_.matches[1] == s_.options.bucket()) return true;
  sendStorageError(res_, 404, "Bucket " + std::string(req_.matches[1]) + " does not exist.");
  return false;
}

bool StorageHandler::authorize(const std::string& prefix) {
  std::string header = req_.get_header_value("Authorization");
  std::string uid;
  if (!header.empty()) {
    static constexpr std::string_view kScheme = "Firebase ";
    // A header that is present but not of the form "Firebase <token>", or whose token fails the
    // check, gets 401. A missing header falls through with no uid and gets 403 below.
    if (header.compare(0, kScheme.size(), kScheme) != 0) {
      sendStorageError(res_, 401,
                       "Invalid authorization header: expected \"Firebase <ID token>\".");
      return false;
    }
    Accounts::TokenCheck token = s_.accounts.checkIdToken(header.substr(kScheme.size()));
    if (token.state != Accounts::TokenState::Valid) {
      sendStorageError(res_, 401, "Invalid or expired authentication token.");
      return false;
    }
    uid = token.uid;
  }
  // Without a token the rules see no user and deny.
  if (uid.empty() || prefix.rfind("users/" + uid + "/", 0) != 0) {
    sendStorageError(res_, 403, "Permission denied. Could not perform this operation");
    return false;
  }
  // Reached only when the target starts with "users/<uid>/": uid "u1" may touch "users/u1/a.png"
  // but not "users/u10/a.png", and a list with an empty prefix is refused.
  return true;
}

bool StorageHandler::readMetadata(const nlohmann::ordered_json& metadata, StoredObject& object) {
  struct Field {
    const char* name;
    std::string* target;
  };
  // Absent or null fields keep their value. The first non-string field stops with 400, possibly
  // after earlier fields were already set.
  for (Field f :
       {Field{"contentType", &object.contentType}, Field{"cacheControl", &object.cacheControl},
        Field{"contentDisposition", &object.contentDisposition},
        Field{"contentEncoding", &object.contentEncoding},
        Field{"contentLanguage", &object.contentLanguage}}) {
    const auto* value = member(metadata, f.name);
    if (!value || value->is_null()) continue;
    if (!value->is_string()) {
      sendStorageError(res_, 400, std::string("Metadata field ") + f.name + " must be a string.");
      return false;
    }
    *f.target = value->get<std::string>();
  }
  if (const auto* custom = member(metadata, "metadata"); custom && !custom->is_null()) {
    if (!custom->is_object()) {
      sendStorageError(res_, 400, "Custom metadata must be an object of strings.");
      return false;
    }
    // Keys arrive in the order sent, because the metadata part was parsed as ordered JSON.
    for (const auto& [key, value] : custom->items()) {
      if (!value.is_string()) {
        sendStorageError(res_, 400, "Custom metadata value of " + key + " must be a string.");
        return false;
      }
      object.customMetadata.emplace_back(key, value.get<std::string>());
    }
  }
  return true;
}

void StorageHandler::upload() {
  if (!knownBucket()) return;
  std::string protocol = req_.get_header_value("X-Goog-Upload-Protocol");
  // The header wins; the uploadType query parameter is the fallback.
  if (protocol.empty()) protocol = req_.get_param_value("uploadType");
  if (protocol != "multipart") {
    sendStorageError(res_, 400,
                     protocol == "resumable"
                         ? "The emulator does not support resumable uploads; use multipart."
                         : "Invalid upload protocol: send X-Goog-Upload-Protocol: multipart.");
    return;
  }
  std::optional<std::string> boundary = multipartBoundary(req_.get_header_value("Content-Type"));
  std::string error = "The multipart body has no valid boundary.";
  std::optional<std::vector<MultipartPart>> parts;
  if (boundary) parts = parseMultipart(req_.body, *boundary, 2, &error);
  // A body that parses into another number of parts gets this message instead of the parser's.
  if (parts && parts->size() != 2)
    error = "A multipart upload has a metadata part and a data part.";
  if (!parts || parts->size() != 2) {
    sendStorageError(res_, 400, error);
    return;
  }
  // Ordered, so that the custom map keeps the order it was sent in.
  auto metadata = nlohmann::ordered_json::parse((*parts)[0].body, nullptr, false);
  if (!metadata.is_object()) {
    sendStorageError(res_, 400, "The metadata part is not a JSON object.");
    return;
  }
  StoredObject object;
  object.bucket = s_.options.bucket();
  object.name = req_.get_param_value("name");
  std::string metadataName = stringMember(metadata, "name");
  // The name comes from the query parameter, else from the metadata; when both are given, they
  // must agree.
  if (object.name.empty()) object.name = metadataName;
  if (!metadataName.empty() && metadataName != object.name) {
    sendStorageError(res_, 400, "The name in the metadata differs from the name parameter.");
    return;
  }
  if (std::string why = nameError(object.name); !why.empty()) {
    sendStorageError(res_, 400, why);
    return;
  }
  // The object name serves as the authorization prefix, so a user may upload only below their own
  // folder.
  if (!authorize(object.name)) return;
  if (!readMetadata(metadata, object)) return;
  object.data = std::move((*parts)[1].body);
  // The content type falls back from the metadata to the data part's header, then to
  // application/octet-stream.
  if (object.contentType.empty()) {
    auto type = (*parts)[1].headers.find("content-type");
    object.contentType =
        type != (*parts)[1].headers.end() ? type->second : "application/octet-stream";
  }
  std::string md5Hash = stringMember(metadata, "md5Hash");
  // An md5Hash sent in the metadata must match the base64 MD5 of the received data; put() then
  // computes the stored digest itself.
  if (!md5Hash.empty() && md5Hash != base64Encode(md5(object.data))) {
    sendStorageError(res_, 400, "The md5Hash in the metadata does not match the data.");
    return;
  }
  sendJson(res_, 200, objectResource(*s_.objects.put(std::move(object))));
}

void StorageHandler::list() {
  if (!knownBucket()) return;
  std::string prefix = req_.get_param_value("prefix");
  if (!authorize(prefix)) return;
  size_t maxResults = 1000;
  if (req_.has_param("maxResults")) {
    std::string text = req_.get_param_value("maxResults");
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole value must be a number of at least 1, and larger numbers are cut to 1000. Example:
    // "5000" gives 1000, while "0" and "10x" give 400.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) {
      sendStorageError(res_, 400, "maxResults must be a number from 1 to 1000.");
      return;
    }
    maxResults = std::min(value, 1000);  // the service caps larger pages
  }
  std::optional<ObjectStore::Page> page =
      s_.objects.list(s_.options.bucket(), prefix, req_.get_param_value("delimiter"),
                      req_.get_param_value("pageToken"), maxResults);
  if (!page) {
    sendStorageError(res_, 400, "Invalid pageToken.");
    return;
  }
  // Items carry only name and bucket. prefixes is always present; nextPageToken appears only when
  // another page follows.
  nlohmann::ordered_json body = {{"prefixes", page->prefixes},
                                 {"items", nlohmann::ordered_json::array()}};
  for (const auto& name : page->items)
    body["items"].push_back({{"name", name}, {"bucket", s_.options.bucket()}});
  if (!page->nextPageToken.empty()) body["nextPageToken"] = page->nextPageToken;
  sendJson(res_, 200, body);
}

void StorageHandler::get() {
  if (!knownBucket()) return;
  // matches[2] is the rest of the path after /o/, slashes included, and it serves as both the
  // object name and the authorization prefix.
  std::string name = req_.matches[2];
  if (!authorize(name)) return;
  auto object = s_.objects.get(s_.options.bucket(), name);
  if (!object) {
    sendStorageError(res_, 404, "Not Found.");
    return;
  }
  // alt=media returns the bytes with the stored content type; otherwise the reply is the metadata
  // resource.
  if (req_.get_param_value("alt") == "media") {
    // cpp-httplib answers a Range header with 206 and Content-Range itself.
    res_.set_content(object->data, object->contentType);
    return;
  }
  sendJson(res_, 200, objectResource(*object));
}

void StorageHandler::remove() {
  if (!knownBucket()) return;
  std::string name = req_.matches[2];
  if (!authorize(name)) return;
  if (!s_.objects.remove(s_.options.bucket(), name)) {
    sendStorageError(res_, 404, "Not Found.");
    return;
  }
  // A successful delete answers with an empty 204.
  res_.status = 204;
}

}  // namespace

void addStorageRoutes(httplib::Server& server, Services& services, const Guard& guard) {
  using Member = void (StorageHandler::*)();
  // Every route goes through the guard. services is captured by reference, so it must outlive the
  // server.
  auto route = [&](Member member) {
    return guard([&services, member](const httplib::Request& req, httplib::Response& res) {
      StorageHandler handler(services, req, res);
      (handler.*member)();
    });
  };
  static const char kBucket[] = R"(/v0/b/([^/]+)/o)";
  // The (.+) group lets object names contain slashes. The bucket pattern has nothing after /o, so
  // it serves only upload and list.
  static const char kObject[] = R"(/v0/b/([^/]+)/o/(.+))";
  server.Post(kBucket, route(&StorageHandler::upload));
  server.Get(kBucket, route(&StorageHandler::list));
  server.Get(kObject, route(&StorageHandler::get));
  server.Delete(kObject, route(&StorageHandler::remove));
}

}  // namespace emulator
