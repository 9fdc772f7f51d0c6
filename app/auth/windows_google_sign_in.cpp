#include "app/auth/windows_google_sign_in.h"

#include <memory>

#include "app/auth/form_encoding.h"
#include "app/auth/host_exports.h"
#include "app/auth/loopback_server.h"
#include "app/auth/pkce.h"
#include "app/auth/windows_token_request.h"
#include "app/l10n/system_localizations.h"
#include "app/plugins/url_launcher.h"
#include "core/completer.h"
#include "core/own_thread.h"
#include "core/time_limit.h"

namespace quillet {

namespace {

namespace Code = WindowsGoogleSignInCode;

const QString kCallbackPath = QStringLiteral("/oauth/callback");

WindowsGoogleSignInException signInError(const QString& code,
                                         std::optional<int> statusCode = std::nullopt) {
  return WindowsGoogleSignInException::withCode(code, statusCode);
}

// What the redirect handler of one run shares with the run.
struct RedirectWait {
  explicit RedirectWait(QString state) : state(std::move(state)) {}
  const QString state;
  bool accepted = false;
  Completer<QByteArray> target;  // the accepted request's path and query
};

QByteArray pathOf(const QByteArray& target) {
  const qsizetype question = target.indexOf('?');
  return question < 0 ? target : target.left(question);
}

FormFields queryOf(const QByteArray& target) {
  const qsizetype question = target.indexOf('?');
  return question < 0 ? FormFields() : decodeQuery(target.mid(question + 1));
}

// Answers one request to the listener. The accepted flag is set before the
// first wait, so that two requests can never both be accepted.
Task<void> answerRequest(LoopbackRequest* request, std::shared_ptr<RedirectWait> wait) {
  const QByteArray target = request->target();
  const FormFields query = queryOf(target);
  const bool valid = !wait->accepted && !request->isMalformed() && request->method() == "GET" &&
                     pathOf(target) == kCallbackPath.toLatin1() && countOf(query, "state") == 1 &&
                     firstValueOf(query, "state") == wait->state;
  if (valid) wait->accepted = true;
  // In the system's language of the moment: read for every reply.
  const AppLocalizations& texts = systemLocalizations();
  try {
    co_await request->reply(valid ? 200 : 400,
                            valid ? texts.googleBrowserSuccess() : texts.googleBrowserInvalid());
  } catch (const LoopbackIoError&) {
    // The browser may have gone away; the redirect counts all the same.
  }
  if (valid) wait->target.complete(target);
}

bool isUsableEndpoint(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
         !url.hasQuery() && !url.hasFragment();
}

// Waits for the browser's redirect; yields the accepted request's target.
// The listener is closed on every path before this returns or fails.
Task<QByteArray> receiveRedirect(std::unique_ptr<LoopbackServer> server, QUrl address,
                                 std::shared_ptr<RedirectWait> wait,
                                 std::chrono::milliseconds limit) {
  server->setRequestHandler(
      [wait](LoopbackRequest& request) { answerRequest(&request, wait).detach(); });
  std::exception_ptr failure;
  QByteArray target;
  try {
    // A launcher of its own over the app's messenger, for this one call.
    if (!co_await UrlLauncher().launchUrl(address)) throw signInError(Code::kBrowserUnavailable);
    try {
      target = co_await withTimeLimit(wait->target.task(), limit);
    } catch (const TimeLimitExceeded&) {
      throw signInError(Code::kTimedOut);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  server->close();
  server.reset();
  // Nothing can bring a redirect any more: end the wait that a time-out or a
  // failure left behind, so that it does not linger.
  wait->target.completeError(
      std::make_exception_ptr(LoopbackIoError(QStringLiteral("The listener has closed"))));
  if (failure) std::rethrow_exception(failure);
  co_return target;
}

// Exchanges the code through the host's export and reads the reply: the
// credential, or the sign-in error the reply (or its absence) stands for.
Task<cloud::GoogleCredential> exchangeCode(FormFields form, std::chrono::milliseconds limit) {
  WindowsTokenResponse response;
  try {
    response = co_await withTimeLimit(postWindowsGoogleToken(std::move(form)), limit);
  } catch (const TimeLimitExceeded&) {
    throw signInError(Code::kTokenTimeout);
  } catch (const WindowsTokenTimeout&) {
    throw signInError(Code::kTokenTimeout);
  } catch (const WindowsNetworkError&) {
    throw signInError(Code::kUnreachable);
  }
  const std::optional<QJsonObject> reply = decodeTokenResponse(response.body);
  if (response.statusCode == 200) {
    const QJsonValue idToken = reply ? reply->value(QLatin1String("id_token")) : QJsonValue();
    if (!idToken.isString() || idToken.toString().isEmpty()) throw signInError(Code::kMissingToken);
    co_return cloud::GoogleCredential{idToken.toString(), {}};
  }
  const QJsonValue error = reply ? reply->value(QLatin1String("error")) : QJsonValue();
  if (error == QLatin1String("invalid_client") || error == QLatin1String("unauthorized_client"))
    throw signInError(Code::kInvalidClient, response.statusCode);
  if (error == QLatin1String("invalid_grant"))
    throw signInError(Code::kInvalidGrant, response.statusCode);
  throw signInError(Code::kTokenExchangeFailed, response.statusCode);
}

}  // namespace

QUrl windowsGoogleAuthorizationUrl(const cloud::GoogleOAuthSettings& oauth,
                                   const QString& redirectUri, const QString& state,
                                   const QString& codeChallenge) {
  const FormFields query{{QStringLiteral("client_id"), oauth.clientId},
                         {QStringLiteral("redirect_uri"), redirectUri},
                         {QStringLiteral("response_type"), QStringLiteral("code")},
                         {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                         {QStringLiteral("state"), state},
                         {QStringLiteral("code_challenge"), codeChallenge},
                         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                         {QStringLiteral("prompt"), QStringLiteral("select_account")}};
  return QUrl::fromEncoded(oauth.authorizationEndpoint.toUtf8() + '?' + encodeForm(query),
                           QUrl::StrictMode);
}

Task<cloud::GoogleCredential> authenticateWindowsGoogle(std::function<void()> onCodeReceived,
                                                        WindowsGoogleSignInLimits limits) {
  const cloud::GoogleOAuthSettings oauth = cloud::DeploymentSettings::load().google;
  if (oauth.clientId.isEmpty() || oauth.clientSecret.isEmpty() ||
      !isUsableEndpoint(oauth.authorizationEndpoint))
    throw signInError(Code::kNotConfigured);

  const QString verifier = randomToken();
  const QString state = randomToken();
  auto server = std::make_unique<LoopbackServer>();
  const QString redirectUri =
      QStringLiteral("http://127.0.0.1:%1").arg(server->port()) + kCallbackPath;
  const QUrl address =
      windowsGoogleAuthorizationUrl(oauth, redirectUri, state, codeChallengeS256(verifier));
  const QByteArray target = co_await receiveRedirect(
      std::move(server), address, std::make_shared<RedirectWait>(state), limits.redirect);

  const FormFields query = queryOf(target);
  if (countOf(query, QStringLiteral("error")) > 0) throw signInError(Code::kCancelled);
  const QString code = firstValueOf(query, QStringLiteral("code"));
  if (countOf(query, QStringLiteral("code")) != 1 || code.isEmpty())
    throw signInError(Code::kCancelled);

  FormFields form{{QStringLiteral("client_id"), oauth.clientId},
                  {QStringLiteral("client_secret"), oauth.clientSecret},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("code_verifier"), verifier},
                  {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("redirect_uri"), redirectUri}};
  onCodeReceived();
  co_return co_await exchangeCode(std::move(form), limits.tokenRequest);
}

Task<void> configureWindowsFirebaseProxy() {
  co_await runOnOwnThread(
      [] { hostExport<ConfigureFirebaseProxyFunction>(kConfigureFirebaseProxyExport)(); });
}

}  // namespace quillet
