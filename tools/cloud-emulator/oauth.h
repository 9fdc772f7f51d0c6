// Google's OAuth 2.0 endpoints of the desktop sign-in: the authorization
// endpoint the browser visits and the token endpoint that exchanges its code,
// the authorization-code grant with PKCE (RFC 6749, RFC 7636, RFC 8252).
//
// The authorization endpoint checks the request as Google does, lets an
// account "consent" (on the chooser page, or at once when a control call has
// chosen the account beforehand) and redirects the browser back to the
// client's loopback address with a code. A test may also mint a code directly
// through a control call. The token endpoint then checks the exchange and
// answers with a Google ID token that the emulated authentication service
// accepts in accounts:signInWithIdp.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/cloud-emulator/json_util.h"
#include "tools/cloud-emulator/tokens.h"

namespace emulator {

// The query of an authorization request (/o/oauth2/v2/auth).
struct AuthorizationRequest {
  std::string clientId;
  std::string redirectUri;
  std::string responseType;
  std::string scope;
  std::string state;
  std::string codeChallenge;
  std::string codeChallengeMethod;

  static AuthorizationRequest fromParams(const std::multimap<std::string, std::string>& params);
};

// What the chooser answers without showing its page (a control call sets it):
// nothing chosen shows the page.
struct Consent {
  std::optional<GoogleProfile> account;  // consents as this account
  bool decline = false;                  // the user cancels
};

struct OAuthClient {
  std::string id;
  std::string secret;
  // A "desktop" client may use loopback redirects; a "web" client may not and
  // gets unauthorized_client when it tries.
  bool desktop = true;
};

class OAuthServer {
 public:
  OAuthServer(std::map<std::string, OAuthClient> clients, const TokenIssuer& issuer);

  bool hasClient(const std::string& clientId) const;

  struct Reply {
    int status = 200;
    Json body;
  };
  // Mints a code (10 minutes, single use). Fails with a 400 reply for an
  // unknown client, a missing redirect URI or account, or a challenge method
  // other than S256 and plain.
  Reply mintCode(const std::string& clientId, const std::string& redirectUri,
                 const std::string& codeChallenge, const std::string& challengeMethod,
                 const GoogleProfile& account);
  // Checks an authorization request. A request that names an unknown client
  // or a redirect URI the client may not use gets an error page and is never
  // sent to that address (pageError set, with its status); other faults go
  // back to the client through the redirect (redirectError set).
  struct Check {
    int pageStatus = 200;
    std::string pageError;
    std::string redirectError;
    std::string description;
    bool ok() const { return pageError.empty() && redirectError.empty(); }
  };
  Check check(const AuthorizationRequest& request) const;
  // The address the browser is sent back to once `account` consented (with a
  // fresh code), or with `error` ("access_denied", ...). The request must have
  // passed check() (but for its redirectError, which these addresses carry).
  std::string approve(const AuthorizationRequest& request, const GoogleProfile& account);
  static std::string refuse(const AuthorizationRequest& request, const std::string& error,
                            const std::string& description = {});

  void setConsent(Consent consent);
  Consent consent() const;

  // The token endpoint: the form fields of the request.
  Reply exchange(const std::multimap<std::string, std::string>& form);

  void reset();

 private:
  struct Grant {
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string method;  // "S256", "plain" or empty (no PKCE)
    GoogleProfile account;
    int64_t expiresAtMs = 0;
  };

  const std::map<std::string, OAuthClient> clients_;
  const TokenIssuer& issuer_;
  mutable std::mutex mutex_;
  std::map<std::string, Grant> codes_;
  Consent consent_;
};

// Whether a redirect URI is a loopback address of RFC 8252 7.3: "http://",
// the host 127.0.0.1, [::1] or localhost, an optional port, then nothing or a
// path (and query); no user info, no fragment.
bool isLoopbackRedirect(const std::string& uri);

// Percent-encodes all but RFC 3986's unreserved characters.
std::string percentEncode(const std::string& text);

}  // namespace emulator
