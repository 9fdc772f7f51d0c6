/*
 * Serves the authentication endpoints by building one AuthHandler per request. The handler checks
 * the API key, parses the body and dispatches to sign-in, lookup, token refresh or the OAuth token
 * exchange. Sign-in and linking run a Google ID token through the TokenIssuer and the OAuth client
 * list before Accounts makes or extends a session. Lookup and linking first turn the caller's ID
 * token into a uid with Accounts::checkIdToken. projectNumber derives a fixed twelve-digit number
 * from the project id.
 */
#include "tools/cloud-emulator/auth_routes.h"

#include "tools/cloud-emulator/clock.h"
#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/http_reply.h"

namespace emulator {

namespace {

constexpr char kGoogle[] = "google.com";

// Builds one entry of the lookup reply's "users" array. Empty strings are left out rather than
// sent empty. Timestamps go out as decimal strings: createdAt in milliseconds, and validSince in
// whole seconds, so 1700000000123 gives "1700000000".
Json userInfo(const Account& a) {
  Json providers = Json::array();
  for (const auto& p : a.providers) {
    // Google providers get a federatedId of the accounts URL followed by the raw id; other
    // providers use the raw id alone.
    Json info = {{"providerId", p.providerId},
                 {"federatedId",
                  p.providerId == kGoogle ? "https://accounts.google.com/" + p.rawId : p.rawId},
                 {"rawId", p.rawId}};
    if (!p.email.empty()) info["email"] = p.email;
    if (!p.displayName.empty()) info["displayName"] = p.displayName;
    if (!p.photoUrl.empty()) info["photoUrl"] = p.photoUrl;
    providers.push_back(info);
  }
  Json user = {{"localId", a.localId},
               {"emailVerified", a.emailVerified},
               {"providerUserInfo", providers},
               {"validSince", std::to_string(a.createdAt / 1000)},
               {"createdAt", std::to_string(a.createdAt)},
               {"lastLoginAt", std::to_string(a.lastLoginAt)},
               {"disabled", false}};
  if (!a.email.empty()) user["email"] = a.email;
  if (!a.displayName.empty()) user["displayName"] = a.displayName;
  if (!a.photoUrl.empty()) user["photoUrl"] = a.photoUrl;
  // lastRefreshAt is sent only once it is set, as RFC 3339 text rather than milliseconds.
  if (a.lastRefreshAt) user["lastRefreshAt"] = rfc3339(a.lastRefreshAt);
  return user;
}

// Holds the request and response of one call by reference, so it must not outlive that call; each
// public method is the entry point of one route.
class AuthHandler {
 public:
  AuthHandler(Services& s, const httplib::Request& req, httplib::Response& res)
      : s_(s), req_(req), res_(res) {}

  void accounts();
  void refresh();
  void oauthToken();

 private:
  bool checkKey();
  std::optional<Json> jsonBody();
  void signInWithIdp(const Json& body);
  void lookup(const Json& body);
  // The uid of the request's Firebase ID token, or an error reply.
  std::optional<std::string> user(const std::string& idToken);

  Services& s_;
  const httplib::Request& req_;
  httplib::Response& res_;
};

bool AuthHandler::checkKey() {
  if (req_.get_param_value("key") == s_.options.apiKey) return true;
  sendJson(res_, 400,
           Json{{"error",
                 {{"code", 400},
                  {"message", "API key not valid. Please pass a valid API key."},
                  {"errors",
                   Json::array({{{"message", "API key not valid. Please pass a valid API key."},
                                 {"domain", "global"},
                                 {"reason", "badRequest"}}})},
                  {"status", "INVALID_ARGUMENT"}}}});
  return false;
}

std::optional<Json> AuthHandler::jsonBody() {
  // Parsing without exceptions yields a discarded value for bad JSON. That value is not an object,
  // so it gets the INVALID_JSON reply, as arrays and scalars do.
  Json body = Json::parse(req_.body, nullptr, false);
  if (body.is_object()) return body;
  sendAuthError(res_, 400, "INVALID_JSON", "the request body is not a JSON object");
  return std::nullopt;
}

std::optional<std::string> AuthHandler::user(const std::string& idToken) {
  Accounts::TokenCheck check = s_.accounts.checkIdToken(idToken);
  // Revoked tokens are reported as TOKEN_EXPIRED, while expired and malformed tokens both fall to
  // INVALID_ID_TOKEN through the default case.
  switch (check.state) {
    case Accounts::TokenState::Valid:
      return check.uid;
    case Accounts::TokenState::Revoked:
      sendAuthError(res_, 400, "TOKEN_EXPIRED");
      break;
    case Accounts::TokenState::UserNotFound:
      sendAuthError(res_, 400, "USER_NOT_FOUND");
      break;
    default:
      sendAuthError(res_, 400, "INVALID_ID_TOKEN");
      break;
  }
  return std::nullopt;
}

void AuthHandler::accounts() {
  // The key is checked before the body, so a wrong key gets the key error even when the body is
  // also bad.
  if (!checkKey()) return;
  std::optional<Json> body = jsonBody();
  if (!body) return;
  // The method name is the route pattern's capture, the word after "accounts:".
  std::string method = req_.matches[1];
  if (method == "signInWithIdp") {
    signInWithIdp(*body);
  } else if (method == "lookup") {
    lookup(*body);
  } else {
    sendAuthError(res_, 404, "NOT_FOUND", "the emulator does not offer accounts:" + method);
  }
}

void AuthHandler::signInWithIdp(const Json& body) {
  if (stringMember(body, "requestUri").empty()) {
    sendAuthError(res_, 400, "MISSING_REQUEST_URI");
    return;
  }
  // The Google token travels as form fields inside postBody, not as JSON members.
  std::multimap<std::string, std::string> post = parseForm(stringMember(body, "postBody"));
  auto field = [&](const char* name) {
    auto it = post.find(name);
    return it == post.end() ? std::string() : it->second;
  };
  if (field("providerId") != kGoogle) {
    sendAuthError(res_, 400, "INVALID_PROVIDER_ID", "Provider Id is not supported.");
    return;
  }
  std::string googleToken = field("id_token");
  if (googleToken.empty()) {
    sendAuthError(res_, 400, "INVALID_IDP_RESPONSE",
                  "the emulator accepts only a Google id_token in postBody");
    return;
  }
  // The token is checked against the current time; one that is refused here stops the request
  // before any account is touched.
  std::optional<TokenIssuer::GoogleToken> google =
      s_.issuer.readGoogleIdToken(googleToken, nowMs());
  if (!google) {
    sendAuthError(res_, 400, "INVALID_IDP_RESPONSE",
                  "Invalid Idp Response: id_token is not an unexpired Google ID token of this "
                  "emulator");
    return;
  }
  // The token's audience must be one of the emulator's OAuth clients; the error text names the
  // derived project number.
  if (!s_.oauth.hasClient(google->audience)) {
    sendAuthError(res_, 400, "INVALID_IDP_RESPONSE",
                  "Invalid Idp Response: the Google id_token is not allowed to be used with this "
                  "application. Its audience (OAuth 2.0 client ID) is " +
                      google->audience +
                      ", which is not authorized to be used in the project with project_number: " +
                      projectNumber(s_.options.projectId));
    return;
  }

  const GoogleProfile& profile = google->profile;
  // The mere presence of an idToken member makes this a link to that token's user. An invalid one
  // ends the request with user()'s error instead of falling back to sign-in.
  bool linking = member(body, "idToken") != nullptr;
  Accounts::Result result;
  if (linking) {
    std::optional<std::string> uid = user(stringMember(body, "idToken"));
    if (!uid) return;
    result = s_.accounts.linkGoogle(*uid, profile);
  } else {
    result = s_.accounts.signInWithGoogle(profile);
  }

  bool returnCredential = boolMember(body, "returnIdpCredential");
  Json reply = {{"kind", "identitytoolkit#VerifyAssertionResponse"},
                {"providerId", kGoogle},
                {"federatedId", "https://accounts.google.com/" + profile.sub},
                {"rawUserInfo", dumpJson(google->claims)}};
  if (!profile.email.empty()) reply["email"] = profile.email;
  if (returnCredential) reply["oauthIdToken"] = googleToken;
  // The common reply members are built first because the credential-error and confirmation replies
  // carry them too.
  if (!result.error.empty()) {
    // With returnIdpCredential the two refusals of a link come back as a
    // normal reply naming the error, with the credential to sign in instead.
    bool credentialReply =
        returnCredential &&
        (result.error == "FEDERATED_USER_ID_ALREADY_LINKED" || result.error == "EMAIL_EXISTS");
    if (!credentialReply) {
      sendAuthError(res_, 400, result.error);
      return;
    }
    reply["errorMessage"] = result.error;
    sendJson(res_, 200, reply);
    return;
  }
  // needConfirmation gets a 200 without localId or tokens, since Accounts makes no session then.
  if (result.needConfirmation) {
    reply["needConfirmation"] = true;
    reply["verifiedProvider"] = Json::array({kGoogle});
    sendJson(res_, 200, reply);
    return;
  }
  // Past the error and confirmation cases the session is present.
  const Accounts::Session& session = *result.session;
  reply["localId"] = session.account.localId;
  reply["emailVerified"] = profile.emailVerified;
  if (!profile.name.empty()) {
    reply["displayName"] = profile.name;
    reply["fullName"] = profile.name;
  }
  if (!profile.picture.empty()) reply["photoUrl"] = profile.picture;
  reply["idToken"] = session.idToken;
  reply["refreshToken"] = session.refreshToken;
  reply["expiresIn"] = std::to_string(session.expiresIn);
  reply["isNewUser"] = session.isNewUser;
  sendJson(res_, 200, reply);
}

void AuthHandler::lookup(const Json& body) {
  std::optional<std::string> uid = user(stringMember(body, "idToken"));
  if (!uid) return;
  std::optional<Account> account = s_.accounts.find(*uid);
  if (!account) {
    sendAuthError(res_, 400, "USER_NOT_FOUND");
    return;
  }
  sendJson(res_, 200,
           Json{{"kind", "identitytoolkit#GetAccountInfoResponse"},
                {"users", Json::array({userInfo(*account)})}});
}

void AuthHandler::refresh() {
  if (!checkKey()) return;
  // The client kits send a form; the service also takes JSON.
  std::multimap<std::string, std::string> form;
  // Only a Content-Type starting with application/json is read as JSON; anything else, including a
  // missing header, is parsed as a form. Both paths fill the same map so the field lookup below is
  // shared.
  if (req_.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
    Json body = Json::parse(req_.body, nullptr, false);
    form.emplace("grant_type", stringMember(body, "grant_type"));
    form.emplace("refresh_token", stringMember(body, "refresh_token"));
  } else {
    form = parseForm(req_.body);
  }
  auto field = [&](const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  if (field("grant_type") != "refresh_token") {
    sendAuthError(res_, 400, "INVALID_GRANT_TYPE");
    return;
  }
  // Accounts::refresh checks the refresh token and its generation; its error code is passed on
  // unchanged.
  Accounts::Result result = s_.accounts.refresh(field("refresh_token"));
  if (!result.session) {
    sendAuthError(res_, 400, result.error);
    return;
  }
  const Accounts::Session& session = *result.session;
  // access_token and id_token carry the same ID token, and project_id carries the derived number
  // rather than the project id.
  sendJson(res_, 200,
           Json{{"access_token", session.idToken},
                {"expires_in", std::to_string(session.expiresIn)},
                {"token_type", "Bearer"},
                {"refresh_token", session.refreshToken},
                {"id_token", session.idToken},
                {"user_id", session.account.localId},
                {"project_id", projectNumber(s_.options.projectId)}});
}

void AuthHandler::oauthToken() {
  // This endpoint takes no API key. OAuthServer::exchange decides both status and body, and the
  // no-cache headers go on every reply, errors included.
  OAuthServer::Reply reply = s_.oauth.exchange(parseForm(req_.body));
  res_.set_header("Cache-Control", "no-cache, no-store, max-age=0, must-revalidate");
  res_.set_header("Pragma", "no-cache");
  sendJson(res_, reply.status, reply.body);
}

}  // namespace

// Reads the first five digest bytes big-endian, giving at most 2^40 − 1. The modulo and offset map
// that into 100000000000..999999999999, so the same project id always yields the same twelve
// digits; a value of 5 gives "100000000005".
std::string projectNumber(const std::string& projectId) {
  std::string digest = sha256(projectId);
  uint64_t number = 0;
  for (int i = 0; i < 5; ++i) number = number << 8 | static_cast<unsigned char>(digest[i]);
  return std::to_string(100000000000ULL + number % 900000000000ULL);
}

void addAuthRoutes(httplib::Server& server, Services& services, const Guard& guard) {
  using Member = void (AuthHandler::*)();
  // Each route is wrapped by the guard. Every request then gets a fresh AuthHandler that calls the
  // given member function.
  auto route = [&](Member member) {
    return guard([&services, member](const httplib::Request& req, httplib::Response& res) {
      AuthHandler handler(services, req, res);
      (handler.*member)();
    });
  };
  server.Post(R"(/identitytoolkit\.googleapis\.com/v1/accounts:(\w+))",
              route(&AuthHandler::accounts));
  server.Post(R"(/securetoken\.googleapis\.com/v1/token)", route(&AuthHandler::refresh));
  server.Post("/token", route(&AuthHandler::oauthToken));
}

}  // namespace emulator
