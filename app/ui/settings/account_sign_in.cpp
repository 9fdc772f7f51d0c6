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

ScopedTask SettingPageState::signInWithGoogle() {
  if (signingIn_) co_return;
  if (PendingCloudSignIn::exists()) {
    showError(localizations().firebasePreviousAttempt());
    co_return;
  }
  setSigningIn(true, localizations().waitingForGoogleBrowser());
  // When the screen closes during a wait, this ends there (ScopedTask): a
  // failure that comes later is not reported to anybody.
  std::optional<QString> failure;
  try {
    cloud::GoogleCredential credential = co_await authenticateGoogle();
    co_await finishGoogleSignIn(std::move(credential));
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
  // The screen may close at any wait: after one, only `self` is touched.
  QPointer<SettingPageState> self(this);
  const GoogleSignInLimits limits = services_.signInLimits;
  cloud::Auth* const auth = services_.auth;
  std::function<Task<void>()> configureProxy = services_.configureProxy;
  if (!configureProxy) configureProxy = &configureWindowsFirebaseProxy;
  setProgressMessage(localizations().signingInToFirebase());

  try {
    co_await withTimeLimit(configureProxy(), limits.proxy);
  } catch (const TimeLimitExceeded&) {
    throw WindowsGoogleSignInException::withCode(Code::kProxyTimeout);
  }
  if (PendingCloudSignIn::exists())
    throw WindowsGoogleSignInException::withCode(Code::kFirebasePending);
  if (!auth)
    throw cloud::CloudError(QStringLiteral("not-configured"),
                            QStringLiteral("The cloud is not configured"));
  // Not cancelled at the limit: the sign-in runs on as the pending one and
  // may still sign the user in.
  Task<cloud::User> signIn = PendingCloudSignIn::start(auth->signInWithCredential(credential));
  try {
    co_await withTimeLimit(std::move(signIn), limits.cloudSignIn);
  } catch (const TimeLimitExceeded&) {
    throw WindowsGoogleSignInException::withCode(Code::kFirebaseTimeout);
  }
}

ScopedTask SettingPageState::linkGoogleAccount() {
  if (!user_ || signingIn_) co_return;
  const QString linkedUid = user_->uid;
  cloud::Auth* const auth = services_.auth;
  setSigningIn(true, std::nullopt);
  QPointer<SettingPageState> self(this);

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
      [self, auth](cloud::GoogleCredential credential) -> Task<void> {
        if (!self) throw StateError(QStringLiteral("The settings screen has closed"));
        co_await self->finishGoogleSignIn(std::move(credential));
        if (self) self->setUser(auth->currentUser());
      });
  showError(googleLinkMessage(localizations(), outcome));
  setSigningIn(false, std::nullopt);
}

}  // namespace quillet
