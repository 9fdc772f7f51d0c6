// The Google sign-in and the Google account linking of the settings screen.
#include <QPointer>
#include <QWidget>

#include "app/auth/windows_google_sign_in.h"
#include "app/l10n/app_localizations.h"
#include "app/ui/settings/google_account_link.h"
#include "app/ui/settings/pending_cloud_sign_in.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/sign_in_messages.h"
#include "app/util/logger.h"
#include "cloud/errors.h"
#include "core/errors.h"
#include "core/time_limit.h"

namespace quillet {

namespace Code = WindowsGoogleSignInCode;

namespace {

// The proxy set-up (within its limit), then the cloud sign-in with the
// credential (within its limit), guarded by the one process-wide pending
// cloud sign-in. Takes nothing of the screen but a copy of its services, so
// it runs the same whether the screen is still shown or not.
Task<void> signInToCloud(SettingsServices services, cloud::GoogleCredential credential) {
  const GoogleSignInLimits& limits = services.signInLimits;
  std::function<Task<void>()> configureProxy = services.configureProxy;
  if (!configureProxy) configureProxy = &configureWindowsFirebaseProxy;
  try {
    co_await withTimeLimit(configureProxy(), limits.proxy);
  } catch (const TimeLimitExceeded&) {
    throw WindowsGoogleSignInException::withCode(Code::kProxyTimeout);
  }
  if (PendingCloudSignIn::exists())
    throw WindowsGoogleSignInException::withCode(Code::kFirebasePending);
  if (!services.auth)
    throw cloud::CloudError(QStringLiteral("not-configured"),
                            QStringLiteral("The cloud is not configured"));
  // Not cancelled at the limit: the sign-in runs on as the pending one and
  // may still sign the user in.
  Task<cloud::User> signIn =
      PendingCloudSignIn::start(services.auth->signInWithCredential(credential));
  try {
    co_await withTimeLimit(std::move(signIn), limits.cloudSignIn);
  } catch (const TimeLimitExceeded&) {
    throw WindowsGoogleSignInException::withCode(Code::kFirebaseTimeout);
  }
}

// The cloud step after a wait during which the screen may have closed: while
// it is shown, finishGoogleSignIn with its progress message; once it has
// closed, the same sign-in with the services the screen had.
Task<void> finishAfterWait(const QPointer<SettingPageState>& screen,
                           const SettingsServices& services, cloud::GoogleCredential credential) {
  if (screen) return screen->finishGoogleSignIn(std::move(credential));
  return signInToCloud(services, std::move(credential));
}

// The browser flow, then the cloud sign-in, as one task. The screen's own
// coroutine only waits for it: when the screen closes, that coroutine ends
// and drops this task, which runs on to its end (task.h), so that a user who
// went back while the browser was open is signed in all the same.
Task<void> signInThroughBrowser(SettingPageState* screen) {
  const QPointer<SettingPageState> self(screen);
  const SettingsServices services = screen->services();
  cloud::GoogleCredential credential = co_await screen->authenticateGoogle();
  co_await finishAfterWait(self, services, std::move(credential));
}

}  // namespace

ScopedTask SettingPageState::signInWithGoogle() {
  if (signingIn_) co_return;
  if (PendingCloudSignIn::exists()) {
    showError(localizations().firebasePreviousAttempt());
    co_return;
  }
  setSigningIn(true, localizations().waitingForGoogleBrowser());
  // When the screen closes meanwhile, this ends at the wait (ScopedTask)
  // while the sign-in goes on: its outcome, failure included, is reported to
  // nobody, and the Account section shows the user when it is opened again.
  std::optional<QString> failure;
  try {
    co_await signInThroughBrowser(this);
  } catch (const WindowsGoogleSignInException& error) {
    failure = windowsGoogleSignInMessage(localizations(), error);
  } catch (const cloud::CloudError& error) {
    failure = localizations().firebaseSignInFailed(error.code());
  } catch (const std::exception& error) {
    appLogger().debug(QStringLiteral("Google sign-in failed: ") + describeError(error));
    failure = localizations().googleSignInNotCompleted();
  }
  // Still signing in: the snack bar stays the longer time.
  if (failure) showError(*failure);
  setSigningIn(false, std::nullopt);
}

Task<cloud::GoogleCredential> SettingPageState::authenticateGoogle() {
  QPointer<SettingPageState> self(this);
  co_return co_await authenticateWindowsGoogle(
      [self] {
        // Only a sign-in shows progress; a linking has no message to replace.
        if (self && self->progressMessage_)
          self->setProgressMessage(self->localizations().connectingToGoogle());
      },
      services_.signInLimits.browser);
}

Task<void> SettingPageState::finishGoogleSignIn(cloud::GoogleCredential credential) {
  setProgressMessage(localizations().signingInToFirebase());
  return signInToCloud(services_, std::move(credential));
}

ScopedTask SettingPageState::linkGoogleAccount() {
  if (!user_ || signingIn_) co_return;
  const QString linkedUid = user_->uid;
  cloud::Auth* const auth = services_.auth;
  setSigningIn(true, std::nullopt);
  QPointer<SettingPageState> self(this);

  // When the screen closes meanwhile, this ends at the wait (ScopedTask)
  // while the linking runs on to its end, without a report.
  const GoogleAccountLinkOutcome outcome = co_await quillet::linkGoogleAccount(
      [self]() -> Task<cloud::GoogleCredential> {
        if (!self) throw StateError(QStringLiteral("The settings screen has closed"));
        co_return co_await self->authenticateGoogle();
      },
      [self, auth, linkedUid](cloud::GoogleCredential credential) -> Task<void> {
        // Linked to the user of the press only: another one signed in since
        // then is not given this Google account.
        const std::optional<cloud::User> current = auth ? auth->currentUser() : std::nullopt;
        if (!current || current->uid != linkedUid)
          throw StateError(QStringLiteral("The signed-in user changed during the linking"));
        const cloud::User linked = co_await auth->linkWithCredential(std::move(credential));
        if (self) self->setUser(linked);
      },
      [self, auth, services = services_](cloud::GoogleCredential credential) -> Task<void> {
        // The switch goes on when the screen has closed meanwhile.
        co_await finishAfterWait(self, services, std::move(credential));
        if (self) self->setUser(auth->currentUser());
      });
  showError(googleLinkMessage(localizations(), outcome));
  setSigningIn(false, std::nullopt);
}

}  // namespace quillet
