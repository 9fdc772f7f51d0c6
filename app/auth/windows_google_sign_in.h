// The desktop Google sign-in: the OAuth 2.0 authorization-code flow for
// native apps with PKCE (RFC 8252, RFC 7636 S256) through the system browser
// and a listener on the loopback interface, with the code exchanged through
// the host's token export. Its result is the Google credential the cloud
// authentication signs in (or links) with.
//
// The OAuth client (id and secret) and the endpoints are deployment settings
// (cloud/deployment_settings.h), read at each run. Event-loop thread only.
#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

#include "app/auth/windows_google_sign_in_exception.h"
#include "cloud/auth.h"
#include "cloud/deployment_settings.h"
#include "core/task.h"

namespace quillet {

// How long a run waits; the defaults are the product's, tests shorten them.
struct WindowsGoogleSignInLimits {
  std::chrono::milliseconds redirect{180000};     // for the browser to come back
  std::chrono::milliseconds tokenRequest{40000};  // for the token export
};

// Runs the whole browser flow and yields the Google credential (its ID token;
// no access token). onCodeReceived is called once, when the browser has
// brought a code back and right before the token request starts.
//
// Fails with WindowsGoogleSignInException: not_configured (the settings name
// no OAuth client or no https authorization endpoint), browser_unavailable,
// timed_out, cancelled, invalid_client, invalid_grant, token_exchange_failed,
// missing_token, token_timeout, unreachable. Any other failure (settings that
// cannot be read, a listener that cannot be opened, a failing URL launcher, a
// missing host export) passes on unchanged. The listener is closed before the
// run goes on past the browser's answer, on every path.
Task<cloud::GoogleCredential> authenticateWindowsGoogle(std::function<void()> onCodeReceived,
                                                        WindowsGoogleSignInLimits limits = {});

// Runs the host's QuilletConfigureFirebaseProxy on a thread of its own and
// completes when it has returned (it may set HTTPS_PROXY for the cloud's
// requests). Fails with MissingHostExport when the program has none.
Task<void> configureWindowsFirebaseProxy();

// The address the browser is sent to: the authorization endpoint with
// client_id, redirect_uri, response_type=code, scope "openid email profile",
// state, code_challenge, code_challenge_method=S256 and prompt=select_account,
// in that order, form-encoded.
QUrl windowsGoogleAuthorizationUrl(const cloud::GoogleOAuthSettings& oauth,
                                   const QString& redirectUri, const QString& state,
                                   const QString& codeChallenge);

}  // namespace quillet
