/*
 * Serves the realtime database's REST calls: the route handler builds one DatabaseHandler per
 * request and calls handle(), which first runs locate() and then dispatches on the method. Each
 * method calls authorize() before it reads or writes through s_.database, and authorize() leaves
 * the checked token in token_, which stream() then uses for the reader's uid, generation and
 * expiry. A step that returns false or nothing has already sent its error through
 * sendDatabaseError, so its caller simply returns.
 */
#include "tools/cloud-emulator/database_routes.h"

#include <algorithm>

#include "tools/cloud-emulator/http_reply.h"

namespace emulator {

namespace {

// Query parameters that would need ordered or filtered results, which the
// emulator does not produce; better refused than silently ignored.
constexpr const char* kUnsupported[] = {"startAt",     "endAt",      "equalTo",   "limitToFirst",
                                        "limitToLast", "startAfter", "endBefore", "shallow"};

class DatabaseHandler {
 public:
  DatabaseHandler(Services& s, const httplib::Request& req, httplib::Response& res)
      : s_(s), req_(req), res_(res) {}

  void handle();

 private:
  bool locate();
  bool authorize(const std::vector<Path>& paths);
  std::optional<Json> body(int depth);
  void reply(int status, const Json& value, const std::string* etag);
  void get();
  void stream();
  void put();
  void post();
  void patch();
  void remove();
  void write(Json stored);

  // References to the caller's services and to this request and response; the handler lives only
  // for one handle() call, with path_ set by locate() and token_ set by authorize().
  Services& s_;
  const httplib::Request& req_;
  httplib::Response& res_;
  Path path_;
  Accounts::TokenCheck token_;
};

bool DatabaseHandler::locate() {
  // Drops the query, then the .json suffix: "/users/u1/notes.json?print=pretty" becomes the path
  // parsed from "/users/u1/notes".
  std::string target = req_.target.substr(0, req_.target.find('?'));
  static constexpr std::string_view kSuffix = ".json";
  if (!std::string_view(target).ends_with(kSuffix)) {
    sendDatabaseError(res_, 404, "Not found: database paths end in .json");
    return false;
  }
  std::string error;
  std::optional<Path> path =
      parsePath(std::string_view(target).substr(0, target.size() - kSuffix.size()), &error);
  if (!path) {
    sendDatabaseError(res_, 400, error);
    return false;
  }
  path_ = std::move(*path);
  // Checked only after the path has parsed, so a bad path reports its own error first.
  for (const char* name : kUnsupported)
    if (req_.has_param(name)) {
      sendDatabaseError(res_, 400,
                        std::string("The emulator does not support the query parameter ") + name);
      return false;
    }
  return true;
}

// Every path must lie at users/<uid> or below for the token's uid and must not be denied by the
// control rules, and one failing path refuses the whole request: with uid u1, users/u1/notes
// passes while users and users/u2 do not.
bool DatabaseHandler::authorize(const std::vector<Path>& paths) {
  if (!req_.has_param("auth")) {
    sendDatabaseError(res_, 401, "Permission denied");
    return false;
  }
  token_ = s_.accounts.checkIdToken(req_.get_param_value("auth"));
  switch (token_.state) {
    case Accounts::TokenState::Valid:
      break;
    case Accounts::TokenState::Invalid:
      sendDatabaseError(res_, 401, "Could not parse auth token.");
      return false;
    case Accounts::TokenState::Expired:
      sendDatabaseError(res_, 401, "Auth token is expired");
      return false;
    case Accounts::TokenState::Revoked:
      sendDatabaseError(res_, 401, "Auth token has been revoked");
      return false;
    case Accounts::TokenState::UserNotFound:
      sendDatabaseError(res_, 401, "Auth token's user does not exist");
      return false;
  }
  for (const Path& path : paths) {
    bool own = path.size() >= 2 && path[0] == "users" && path[1] == token_.uid;
    if (!own || s_.control.isDenied(path)) {
      sendDatabaseError(res_, 401, "Permission denied");
      return false;
    }
  }
  return true;
}

std::optional<Json> DatabaseHandler::body(int depth) {
  std::string error;
  // depth is where the body's root will sit, so the parse gets only the levels left under
  // kMaxDepth; PUT passes the path's size and POST one more for the push key.
  std::optional<Json> value = parseJsonLimited(req_.body, kMaxDepth - depth, &error);
  if (value) value = normalizeValue(*value, depth, &error);
  if (!value) sendDatabaseError(res_, 400, error);
  return value;
}

void DatabaseHandler::reply(int status, const Json& value, const std::string* etag) {
  // An ETag is sent only when the client asks for it with X-Firebase-ETag: true or sends if-match;
  // print=silent turns a 200 into a bodiless 204, and print=pretty indents by two.
  if (etag && (req_.get_header_value("X-Firebase-ETag") == "true" || req_.has_header("if-match")))
    res_.set_header("ETag", *etag);
  std::string print = req_.get_param_value("print");
  if (status == 200 && print == "silent") {
    res_.status = 204;
    return;
  }
  res_.status = status;
  res_.set_content(dumpJson(value, print == "pretty" ? 2 : -1), "application/json; charset=utf-8");
}

void DatabaseHandler::handle() {
  if (!locate()) return;
  if ((req_.method == "POST" || req_.method == "PATCH") && req_.has_header("if-match")) {
    sendDatabaseError(res_, 400, "if-match is only supported with PUT and DELETE");
    return;
  }
  if (req_.method == "GET") {
    wantsEventStream(req_) ? stream() : get();
  } else if (req_.method == "PUT") {
    put();
  } else if (req_.method == "POST") {
    post();
  } else if (req_.method == "PATCH") {
    patch();
  } else {
    // Only DELETE reaches here, as addDatabaseRoutes registers just these five methods.
    remove();
  }
}

void DatabaseHandler::get() {
  if (!authorize({path_})) return;
  Database::Value value = s_.database.read(path_);
  reply(200, value.value, &value.etag);
}

void DatabaseHandler::stream() {
  if (!authorize({path_})) return;
  // Cut is the only fault applied after registration, so the client gets the first frame before
  // the connection drops; any other fault answers in place of the stream.
  std::optional<Fault> fault = s_.control.takeFault(req_.method, req_.path);
  if (fault && fault != Fault::Cut) {
    sendFault(*fault, req_, res_);
    return;
  }
  StreamReader reader{token_.uid, token_.generation, token_.expiresAtMs};
  auto stream =
      s_.database.listen(path_, reader, std::chrono::seconds(s_.options.keepAliveSeconds));
  // A revocation or a rules change between the checks above and the
  // registration would have missed this stream.
  if (!s_.accounts.isCurrent(reader.uid, reader.tokenGeneration))
    stream->finish("auth_revoked", "\"credential is no longer valid\"");
  else if (s_.control.isDenied(path_))
    stream->finish("cancel", "null");
  if (fault == Fault::Cut) stream->cut();  // after the first frame

  Services& services = s_;
  res_.set_header("Cache-Control", "no-cache");
  // Each pull blocks in next() until frames, a keep-alive or an end are due; returning false drops
  // the connection after a failed write or a cut, while sink.done() ends it cleanly after the last
  // batch.
  res_.set_chunked_content_provider(
      "text/event-stream",
      [stream](size_t, httplib::DataSink& sink) {
        EventStream::Batch batch = stream->next();
        if (!batch.bytes.empty() && !sink.write(batch.bytes.data(), batch.bytes.size()))
          return false;
        if (batch.cut) return false;
        if (batch.last) sink.done();
        return true;
      },
      [stream, &services](bool) { services.database.forget(stream); });
}

void DatabaseHandler::put() {
  if (!authorize({path_})) return;
  std::optional<Json> value = body(static_cast<int>(path_.size()));
  if (value) write(std::move(*value));
}

void DatabaseHandler::remove() {
  if (authorize({path_})) write(Json());
}

// PUT and DELETE, conditional when the request has "if-match".
void DatabaseHandler::write(Json stored) {
  std::string ifMatch = req_.get_header_value("if-match");
  Database::Outcome outcome =
      s_.database.set(path_, std::move(stored), req_.has_header("if-match") ? &ifMatch : nullptr);
  if (!outcome.written) {
    // The caller's idea of the value is stale: give it the current one,
    // unless it asked for a silent reply, which never has a body.
    res_.set_header("ETag", outcome.current.etag);
    res_.status = 412;
    if (req_.get_param_value("print") != "silent")
      res_.set_content(dumpJson(outcome.current.value), "application/json; charset=utf-8");
    return;
  }
  reply(200, outcome.current.value, &outcome.current.etag);
}

void DatabaseHandler::post() {
  if (!authorize({path_})) return;
  std::optional<Json> value = body(static_cast<int>(path_.size()) + 1);
  if (!value) return;
  std::string key = s_.database.push(path_, std::move(*value));
  reply(200, Json{{"name", key}}, nullptr);
}

void DatabaseHandler::patch() {
  std::string error;
  // The whole body is parsed once against the depth of the PATCH's location; each key is then
  // checked at the depth it actually reaches.
  std::optional<Json> update =
      parseJsonLimited(req_.body, kMaxDepth - static_cast<int>(path_.size()), &error);
  if (!update) {
    sendDatabaseError(res_, 400, error);
    return;
  }
  if (!update->is_object()) {
    sendDatabaseError(res_, 400, "Invalid data; PATCH needs a JSON object");
    return;
  }
  std::vector<Database::PatchEntry> entries;
  std::vector<Path> paths;
  for (auto& [key, child] : update->items()) {
    // Keys may be paths ("a/b") that reach deeper locations.
    std::optional<Path> relative = parsePlainPath(key, &error);
    if (relative && relative->empty()) error = "Invalid data: empty key in PATCH";
    if (!relative || relative->empty()) {
      sendDatabaseError(res_, 400, error);
      return;
    }
    Path full = path_;
    full.insert(full.end(), relative->begin(), relative->end());
    std::optional<Json> stored = normalizeValue(child, static_cast<int>(full.size()), &error);
    // A key like "a/b" adds two levels to path_, so the full path is checked against kMaxDepth
    // here.
    if (!stored || full.size() > static_cast<size_t>(kMaxDepth)) {
      sendDatabaseError(res_, 400, stored ? "Invalid path: more than 32 levels" : error);
      return;
    }
    paths.push_back(full);
    entries.push_back({key, std::move(*relative), std::move(*stored)});
  }
  // One location may not be written twice, nor inside another of the same
  // update: sorted, a path is a prefix of another only if of its successor.
  std::vector<Path> sorted = paths;
  // For example, keys "a" and "a/b" sort to [a] then [a, b], which are adjacent, so the update is
  // refused.
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    if (isPrefix(sorted[i - 1], sorted[i])) {
      sendDatabaseError(res_, 400,
                        "Invalid data: the update writes " + joinPath(sorted[i]) +
                            " and its ancestor " + joinPath(sorted[i - 1]));
      return;
    }
  // Authorization comes after validation, so a malformed body gets 400 rather than 401; an empty
  // object writes nothing but still needs access to path_.
  if (!authorize(paths.empty() ? std::vector<Path>{path_} : paths)) return;
  reply(200, s_.database.update(path_, std::move(entries)), nullptr);
}

}  // namespace

void addDatabaseRoutes(httplib::Server& server, Services& services, const Guard& guard) {
  // guard() runs the control service's stalls, scripted replies and faults before the handler; one
  // handler serves all five methods.
  auto handler = guard([&services](const httplib::Request& req, httplib::Response& res) {
    DatabaseHandler(services, req, res).handle();
  });
  static const char kPattern[] = R"(/.*\.json)";
  server.Get(kPattern, handler);
  server.Put(kPattern, handler);
  server.Post(kPattern, handler);
  server.Patch(kPattern, handler);
  server.Delete(kPattern, handler);
}

}  // namespace emulator
