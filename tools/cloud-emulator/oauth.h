// The Google OAuth 2.0 token endpoint of the desktop sign-in: the
// authorization-code grant with PKCE (RFC 6749, RFC 7636).
//
// The browser's consent is not emulated: a test mints the authorization code
// through a control call with what the authorization request would carry
// (client id, redirect URI, code challenge) and the Google account that
// consented. The token endpoint then checks the exchange as Google does and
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
  std::mutex mutex_;
  std::map<std::string, Grant> codes_;
};

// Whether a redirect URI points at the loopback interface (RFC 8252 7.3).
bool isLoopbackRedirect(const std::string& uri);

}  // namespace emulator
