/*
 * Registers the /__emulator control calls that reset the emulator, set the token lifetime, revoke
 * accounts and stall or fault requests. Other calls preset OAuth consent, mint codes, tokens and
 * accounts, and read or write the database directly. Each POST takes a JSON object, where an empty
 * body counts as {}, and answers {} or a 400 with an "error" message.
 */
#include "tools/cloud-emulator/control_routes.h"

#include "tools/cloud-emulator/clock.h"
#include "tools/cloud-emulator/http_reply.h"

namespace emulator {

namespace {

using Handler = std::function<void(const Json& body, httplib::Response& res)>;

void fail(httplib::Response& res, const std::string& message) {
  sendJson(res, 400, Json{{"error", message}});
}

void ok(httplib::Response& res) {
  sendJson(res, 200, Json::object());
}

// A missing account member reads as an empty object; emailVerified defaults to true while the
// other fields default to empty.
GoogleProfile profileFrom(const Json& body) {
  Json account = body.value("account", Json::object());
  return {stringMember(account, "sub"), stringMember(account, "email"),
          stringMember(account, "name"), stringMember(account, "picture"),
          boolMember(account, "emailVerified", true)};
}

// The database path after "/__emulator/data".
std::optional<Path> dataPath(const httplib::Request& req, httplib::Response& res) {
  std::string error;
  // The query is cut off before the "/__emulator/data" prefix is removed, so only the database
  // path is parsed.
  std::string target = req.target.substr(0, req.target.find('?'));
  std::optional<Path> path =
      parsePath(target.substr(std::string("/__emulator/data").size()), &error);
  if (!path) fail(res, error);
  return path;
}

}  // namespace

void addControlRoutes(httplib::Server& server, Services& s) {
  auto post = [&server](const char* name, Handler handler) {
    server.Post(std::string("/__emulator/") + name, [handler](const httplib::Request& req,
                                                              httplib::Response& res) {
      // Bad JSON parses to a discarded value, which is not an object and is refused like an array
      // or number.
      Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
      if (!body.is_object()) return fail(res, "the body is not a JSON object");
      handler(body, res);
    });
  };

  post("reset", [&s](const Json&, httplib::Response& res) {
    // Streams are cut first; then every store, the OAuth state and the control state are reset.
    s.cutStreams();
    s.database.reset();
    s.objects.reset();
    s.accounts.reset();
    s.oauth.reset();
    s.control.reset();
    ok(res);
  });
  post("token-lifetime", [&s](const Json& body, httplib::Response& res) {
    std::optional<int64_t> seconds = intMember(body, "seconds");
    // A missing lifetime or one below one second is refused.
    if (!seconds || *seconds < 1) return fail(res, "seconds must be a whole number of at least 1");
    s.accounts.setTokenLifetime(*seconds);
    ok(res);
  });
  post("revoke", [&s](const Json& body, httplib::Response& res) {
    std::string uid = stringMember(body, "uid");
    // Only existing accounts can be revoked. After the generation moves on, every database stream
    // read by that user ends with an auth_revoked event.
    if (!s.accounts.find(uid)) return fail(res, "no account " + uid);
    s.accounts.revoke(uid);
    s.database.forEachStream([&](EventStream& stream) {
      if (stream.reader().uid == uid)
        stream.finish("auth_revoked", "\"credential is no longer valid\"");
    });
    ok(res);
  });
  post("drop-streams", [&s](const Json&, httplib::Response& res) {
    s.cutStreams();
    ok(res);
  });
  post("stall", [&s](const Json& body, httplib::Response& res) {
    s.control.addStall(stringMember(body, "method"), stringMember(body, "path"));
    ok(res);
  });
  post("release", [&s](const Json&, httplib::Response& res) {
    s.control.releaseStalls();
    ok(res);
  });
  post("fault", [&s](const Json& body, httplib::Response& res) {
    std::optional<Fault> fault = faultNamed(stringMember(body, "fault"));
    if (!fault)
      return fail(res, "fault must be server-error, malformed-json, wrong-content-type or cut");
    // count defaults to 1 and is capped at 1000000 before narrowing to int, so 5000000 becomes
    // 1000000.
    int64_t count = intMember(body, "count").value_or(1);
    if (count < 1) return fail(res, "count must be at least 1");
    s.control.addFault(stringMember(body, "method"), stringMember(body, "path"), *fault,
                       static_cast<int>(std::min<int64_t>(count, 1000000)));
    ok(res);
  });
  post("reply", [&s](const Json& body, httplib::Response& res) {
    std::optional<int64_t> status = intMember(body, "status");
    if (!status || *status < 100 || *status > 599)
      return fail(res, "status must be an HTTP status from 100 to 599");
    int64_t count = intMember(body, "count").value_or(1);
    if (count < 1) return fail(res, "count must be at least 1");
    // Without a contentType the scripted reply goes out as application/octet-stream.
    std::string contentType = stringMember(body, "contentType");
    ScriptedReply reply{static_cast<int>(*status),
                        contentType.empty() ? "application/octet-stream" : contentType,
                        stringMember(body, "body")};
    s.control.addReply(stringMember(body, "method"), stringMember(body, "path"), std::move(reply),
                       static_cast<int>(std::min<int64_t>(count, 1000000)));
    ok(res);
  });
  post("oauth-consent", [&s](const Json& body, httplib::Response& res) {
    Consent consent;
    consent.decline = boolMember(body, "decline");
    // A null account counts as none; a consent may decline or name an account, not both.
    if (const Json* account = member(body, "account"); account && !account->is_null()) {
      consent.account = profileFrom(body);
      if (consent.account->sub.empty()) return fail(res, "the account needs a sub");
    }
    if (consent.decline && consent.account) return fail(res, "decline or an account, not both");
    s.oauth.setConsent(std::move(consent));
    ok(res);
  });
  post("deny", [&s](const Json& body, httplib::Response& res) {
    std::string error;
    std::optional<Path> path = parsePlainPath(stringMember(body, "path"), &error);
    if (!path) return fail(res, error);
    s.control.deny(*path);
    // Streams at, above or below the denied path end with a cancel event, matching the two-way
    // test in Control::isDenied.
    s.database.forEachStream([&](EventStream& stream) {
      if (isPrefix(*path, stream.path()) || isPrefix(stream.path(), *path))
        stream.finish("cancel", "null");
    });
    ok(res);
  });
  post("oauth-code", [&s](const Json& body, httplib::Response& res) {
    OAuthServer::Reply reply =
        s.oauth.mintCode(stringMember(body, "clientId"), stringMember(body, "redirectUri"),
                         stringMember(body, "codeChallenge"),
                         stringMember(body, "codeChallengeMethod"), profileFrom(body));
    // A refusal from mintCode becomes a 400 carrying only its error_description.
    if (reply.status != 200) return fail(res, stringMember(reply.body, "error_description"));
    sendJson(res, 200, reply.body);
  });
  post("google-id-token", [&s](const Json& body, httplib::Response& res) {
    // Any audience: tests also need tokens for clients the project does not know.
    std::string clientId = stringMember(body, "clientId");
    GoogleProfile profile = profileFrom(body);
    if (clientId.empty() || profile.sub.empty())
      return fail(res, "clientId and account.sub are needed");
    // The token is issued for the given clientId without checking it against the OAuth clients.
    sendJson(res, 200, Json{{"idToken", s.issuer.googleIdToken(profile, clientId, nowMs())}});
  });
  post("accounts", [&s](const Json& body, httplib::Response& res) {
    // The account has no sign-in provider; its localId and first ID and refresh tokens are
    // returned.
    Accounts::Session session =
        s.accounts.createAccount(stringMember(body, "email"), stringMember(body, "displayName"));
    sendJson(res, 200,
             Json{{"localId", session.account.localId},
                  {"idToken", session.idToken},
                  {"refreshToken", session.refreshToken}});
  });

  server.Get("/__emulator/stalled", [&s](const httplib::Request&, httplib::Response& res) {
    sendJson(res, 200, Json{{"waiting", s.control.stalledRequests()}});
  });

  // The optional group makes both "/__emulator/data" itself and every path below it match.
  static const char kData[] = R"(/__emulator/data(/.*)?)";
  server.Get(kData, [&s](const httplib::Request& req, httplib::Response& res) {
    if (std::optional<Path> path = dataPath(req, res))
      sendJson(res, 200, s.database.read(*path).value);
  });
  server.Put(kData, [&s](const httplib::Request& req, httplib::Response& res) {
    std::optional<Path> path = dataPath(req, res);
    if (!path) return;
    std::string error;
    std::optional<Json> value =
        parseJsonLimited(req.body, kMaxDepth - static_cast<int>(path->size()), &error);
    if (value) value = normalizeValue(*value, static_cast<int>(path->size()), &error);
    if (!value) return fail(res, error);
    // The reply is the value now stored at the path, as set() reports it.
    sendJson(res, 200, s.database.set(*path, std::move(*value)).current.value);
  });
}

}  // namespace emulator
