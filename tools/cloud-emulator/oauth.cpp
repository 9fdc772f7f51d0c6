/*
 * Runs the authorization-code grant of the emulated OAuth endpoint, with optional PKCE. check vets
 * an authorization request. approve turns a vetted request into a redirect carrying a fresh code
 * from mintCode, and refuse turns one into a redirect carrying an error. exchange trades that code
 * for an access token and a Google ID token from the issuer. Codes and the consent setting live
 * behind mutex_, while the client table is fixed at construction and read without the lock.
 */
#include "tools/cloud-emulator/oauth.h"

#include <cctype>

#include "tools/cloud-emulator/clock.h"
#include "tools/cloud-emulator/crypto.h"

namespace emulator {

namespace {

// Ten minutes in milliseconds, 600000.
constexpr int64_t kCodeLifetimeMs = 10 * 60 * 1000;

OAuthServer::Reply error(int status, const char* code, const std::string& description) {
  return {status, Json{{"error", code}, {"error_description", description}}};
}

// RFC 7636 4.1: 43 to 128 characters of [A-Z a-z 0-9 - . _ ~].
bool isValidVerifier(const std::string& verifier) {
  if (verifier.size() < 43 || verifier.size() > 128) return false;
  for (unsigned char c : verifier)
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
  return true;
}

}  // namespace

bool isLoopbackRedirect(const std::string& uri) {
  const std::string scheme = "http://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = uri.substr(scheme.size());
  if (rest.find('#') != std::string::npos) return false;
  std::string authority = rest.substr(0, rest.find_first_of("/?"));
  std::string host = authority;
  std::string port;
  if (authority.rfind("[::1]", 0) == 0) {
    host = "[::1]";
    // Whatever follows the brackets must be a port; "[::1]x" leaves the port "x", and it is
    // refused.
    port = authority.substr(host.size());
  } else if (size_t colon = authority.find(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon);
  }
  if (host != "127.0.0.1" && host != "[::1]" && host != "localhost") return false;
  if (!port.empty()) {
    // ":" and up to five digits; anything else (user info, a second host)
    // would send the browser elsewhere.
    if (port.size() < 2 || port.size() > 6 || port[0] != ':') return false;
    for (size_t i = 1; i < port.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(port[i]))) return false;
  }
  std::string tail = rest.substr(authority.size());
  return tail.empty() || tail[0] == '/';
}

std::string percentEncode(const std::string& text) {
  // Unreserved characters pass unchanged, and every other byte becomes %XX in upper case. A space
  // gives %20, and each byte of a multi-byte character is encoded on its own.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

AuthorizationRequest AuthorizationRequest::fromParams(
    const std::multimap<std::string, std::string>& params) {
  // An absent parameter reads as empty text, which check then treats as missing.
  auto field = [&](const char* name) {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  };
  return {
      field("client_id"), field("redirect_uri"),   field("response_type"),        field("scope"),
      field("state"),     field("code_challenge"), field("code_challenge_method")};
}

OAuthServer::OAuthServer(std::map<std::string, OAuthClient> clients, const TokenIssuer& issuer)
    : clients_(std::move(clients)), issuer_(issuer) {}

bool OAuthServer::hasClient(const std::string& clientId) const {
  return clients_.count(clientId) != 0;
}

OAuthServer::Reply OAuthServer::mintCode(const std::string& clientId,
                                         const std::string& redirectUri,
                                         const std::string& codeChallenge,
                                         const std::string& challengeMethod,
                                         const GoogleProfile& account) {
  if (!hasClient(clientId))
    return error(400, "invalid_request", "unknown OAuth client " + clientId);
  if (redirectUri.empty()) return error(400, "invalid_request", "redirectUri is missing");
  if (account.sub.empty()) return error(400, "invalid_request", "the account needs a sub");
  std::string method = challengeMethod;
  if (method.empty() && !codeChallenge.empty()) method = "plain";  // RFC 7636 4.3
  if (!method.empty() && method != "S256" && method != "plain")
    return error(400, "invalid_request", "unsupported code_challenge_method " + method);
  if (!method.empty() && codeChallenge.empty())
    return error(400, "invalid_request", "code_challenge_method without code_challenge");
  // The mutex is held only for the insert, since validation and the random code touch no shared
  // state.
  std::string code = "4/emulator-" + randomToken(32);
  std::lock_guard lock(mutex_);
  // exchange erases the code when it is used or when it is found expired.
  codes_[code] = {clientId, redirectUri, codeChallenge, method, account, nowMs() + kCodeLifetimeMs};
  return {200, Json{{"code", code}}};
}

OAuthServer::Check OAuthServer::check(const AuthorizationRequest& request) const {
  // Errors found before the redirect URI is accepted fill the second field with their own status.
  // Errors found after it fill the third field with status 200. A default Check means the request
  // passed.
  auto page = [](int status, const char* error, const std::string& description) {
    return Check{status, error, {}, description};
  };
  auto redirect = [](const char* error, const std::string& description) {
    return Check{200, {}, error, description};
  };
  if (request.clientId.empty())
    return page(400, "invalid_request", "Missing required parameter: client_id");
  auto client = clients_.find(request.clientId);
  if (client == clients_.end())
    return page(401, "invalid_client", "The OAuth client was not found.");
  if (request.redirectUri.empty())
    return page(400, "invalid_request", "Missing required parameter: redirect_uri");
  // A web client would need the address registered; the emulator registers
  // none, and only desktop clients may use loopback addresses.
  if (!client->second.desktop || !isLoopbackRedirect(request.redirectUri))
    return page(400, "redirect_uri_mismatch",
                "The redirect URI in the request does not match the ones authorized for the "
                "OAuth client.");
  if (request.responseType != "code")
    return redirect("unsupported_response_type", "Only the response type code is supported.");
  if (request.scope.empty())
    return redirect("invalid_request", "Missing required parameter: scope");
  const std::string& method = request.codeChallengeMethod;
  if (!method.empty() && method != "S256" && method != "plain")
    return redirect("invalid_request", "Invalid code_challenge_method: " + method);
  if (!method.empty() && request.codeChallenge.empty())
    return redirect("invalid_request", "code_challenge_method without code_challenge.");
  // A challenge must meet the verifier rules: 43 to 128 unreserved characters.
  if (!request.codeChallenge.empty() && !isValidVerifier(request.codeChallenge))
    return redirect("invalid_request", "Invalid code_challenge.");
  return {};
}

namespace {

std::string withQuery(const std::string& uri, const std::string& query) {
  // Joins with & when the URI already has a query, and with ? otherwise.
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace

std::string OAuthServer::approve(const AuthorizationRequest& request,
                                 const GoogleProfile& account) {
  Reply minted = mintCode(request.clientId, request.redirectUri, request.codeChallenge,
                          request.codeChallengeMethod, account);
  // A refusal from mintCode, such as an account without a sub, goes back to the redirect URI as
  // invalid_request, carrying mintCode's description.
  if (minted.status != 200)
    return refuse(request, "invalid_request", stringMember(minted.body, "error_description"));
  std::string query;
  // Parameters are added in the order state, code, scope, each percent-encoded, so the slash in
  // the code is sent as %2F.
  if (!request.state.empty()) query = "state=" + percentEncode(request.state) + "&";
  query += "code=" + percentEncode(stringMember(minted.body, "code")) +
           "&scope=" + percentEncode(request.scope);
  return withQuery(request.redirectUri, query);
}

std::string OAuthServer::refuse(const AuthorizationRequest& request, const std::string& error,
                                const std::string& description) {
  std::string query = "error=" + percentEncode(error);
  if (!description.empty()) query += "&error_description=" + percentEncode(description);
  if (!request.state.empty()) query += "&state=" + percentEncode(request.state);
  return withQuery(request.redirectUri, query);
}

void OAuthServer::setConsent(Consent consent) {
  std::lock_guard lock(mutex_);
  consent_ = std::move(consent);
}

Consent OAuthServer::consent() const {
  std::lock_guard lock(mutex_);
  return consent_;
}

OAuthServer::Reply OAuthServer::exchange(const std::multimap<std::string, std::string>& form) {
  // upper_bound jumps to the next distinct key, so each name is counted once. Any repeated
  // parameter, known or not, refuses the whole request.
  for (auto it = form.begin(); it != form.end(); it = form.upper_bound(it->first))
    if (form.count(it->first) > 1)
      return error(400, "invalid_request", "Parameter " + it->first + " is given more than once.");
  auto field = [&](const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  std::string grantType = field("grant_type");
  if (grantType.empty())
    return error(400, "invalid_request", "Missing required parameter: grant_type");
  if (grantType != "authorization_code")
    return error(400, "unsupported_grant_type", "Invalid grant_type: " + grantType);

  std::string clientId = field("client_id");
  if (clientId.empty())
    return error(400, "invalid_request", "Could not determine client ID from request.");
  auto client = clients_.find(clientId);
  if (client == clients_.end())
    return error(401, "invalid_client", "The OAuth client was not found.");
  std::string secret = field("client_secret");
  if (secret.empty()) return error(400, "invalid_request", "client_secret is missing.");
  if (!constantTimeEquals(secret, client->second.secret))
    return error(401, "invalid_client", "Unauthorized");

  std::string code = field("code");
  if (code.empty()) return error(400, "invalid_request", "Missing required parameter: code");
  std::string redirectUri = field("redirect_uri");
  if (redirectUri.empty())
    return error(400, "invalid_request", "Missing required parameter: redirect_uri");
  // A non-desktop client is refused only when the redirect is a loopback address.
  if (!client->second.desktop && isLoopbackRedirect(redirectUri))
    return error(401, "unauthorized_client", "Unauthorized");

  // Lookup, checks and erase happen under one lock, so two exchanges of the same code cannot both
  // succeed.
  std::lock_guard lock(mutex_);
  auto grant = codes_.find(code);
  if (grant == codes_.end()) return error(400, "invalid_grant", "Malformed auth code.");
  const Grant& g = grant->second;
  // An expired code is erased on sight. A code refused here for its client, redirect or verifier
  // stays usable until it expires.
  if (g.expiresAtMs <= nowMs()) {
    codes_.erase(grant);
    return error(400, "invalid_grant", "Bad Request");
  }
  if (g.clientId != clientId)
    return error(400, "invalid_grant", "The code was issued to another client.");
  if (g.redirectUri != redirectUri)
    return error(400, "invalid_grant", "redirect_uri does not match the authorization request.");
  auto verifier = form.find("code_verifier");
  // When no challenge was given at minting, any code_verifier parameter is refused, even an empty
  // one.
  if (g.method.empty()) {
    if (verifier != form.end())
      return error(400, "invalid_grant", "code_verifier or verifier is not needed.");
  } else {
    if (verifier == form.end() || verifier->second.empty())
      return error(400, "invalid_grant", "Missing code verifier.");
    std::string expected =
        g.method == "S256" ? base64UrlEncode(sha256(verifier->second)) : verifier->second;
    if (!isValidVerifier(verifier->second) || !constantTimeEquals(expected, g.challenge))
      return error(400, "invalid_grant", "Invalid code verifier.");
  }

  // Copied before the erase, which destroys the Grant that g refers to.
  GoogleProfile account = g.account;
  codes_.erase(grant);  // single use
  // The access token is random and is not stored anywhere here; expires_in is in seconds.
  return {200, Json{{"access_token", "ya29.emulator-" + randomToken(32)},
                    {"expires_in", 3599},
                    {"token_type", "Bearer"},
                    {"scope",
                     "openid https://www.googleapis.com/auth/userinfo.email "
                     "https://www.googleapis.com/auth/userinfo.profile"},
                    {"id_token", issuer_.googleIdToken(account, clientId, nowMs())}}};
}

void OAuthServer::reset() {
  // Clears pending codes and the consent setting; the client table stays as it is.
  std::lock_guard lock(mutex_);
  codes_.clear();
  consent_ = {};
}

}  // namespace emulator
