// SettingPageState: the state of the settings screen (SettingPage) and the
// operations its sections run.
//
// It owns, in this order: the selected section (General at first); the three
// preference flags (sound effects on, animation effects on, open detail on
// item tap off, until the preferences have loaded); the signing-in flag and
// the progress message of a running Google sign-in or account linking; the
// version and build number of the program; the preferences handle (null
// until loadPreferences() has finished: every switch and the item-click list
// stay disabled until then); the subscription to the user changes of the
// cloud authentication; and the signed-in cloud user.
//
// changed() is the screen's "rebuild": the page builds the selected section
// again from this state. The state is a child of its page; an asynchronous
// step that ends after the page has closed finds the state gone and changes
// nothing (ScopedTask), so no snack bar or dialog appears for a closed screen.
// The work of a Google sign-in or linking is not the screen's, though: it
// goes on to its end when the screen closes (the user may have gone back
// while the browser was open), and only its report is dropped.
//
// Everything runs on the event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/auth/windows_google_sign_in.h"
#include "app/ui/settings/settings_section.h"
#include "app/ui/support/scoped_task.h"
#include "app/util/package_info.h"
#include "cloud/auth.h"
#include "cloud/http_client.h"
#include "core/task.h"

class QWidget;

namespace quillet {

class AboutSection;
class AccountSection;
class AppLocalizations;
class AvatarPhotos;
struct AppServices;
class CloudSyncSwitch;
class GeneralSection;
class Preferences;
class SubscriptionHolder;
class SyncHelper;
class SyncSection;

// How long a Google sign-in waits at each step; the defaults are the
// product's, tests shorten them.
struct GoogleSignInLimits {
  WindowsGoogleSignInLimits browser;             // the redirect and the token request
  std::chrono::milliseconds proxy{15000};        // the host's proxy set-up
  std::chrono::milliseconds cloudSignIn{25000};  // the cloud sign-in with the credential
};

// What the settings screen uses of the running app. The root application
// fills it from the app's own instances; a test may put fakes in.
struct SettingsServices {
  // The authentication of the default cloud app: the user, its changes,
  // sign-in, linking and sign-out.
  cloud::Auth* auth = nullptr;
  // The preferences store the General switches read and write; without one
  // they stay disabled.
  Preferences* preferences = nullptr;
  // The cloud-sync switch the Sync section shows and the account dialogs turn
  // off before signing out or deleting the account. Must be set.
  std::shared_ptr<CloudSyncSwitch> cloudSync;
  // The cloud sync over the same switch, whose deleteUserData the account
  // deletion runs. Must be set where an account can be deleted.
  std::shared_ptr<SyncHelper> syncHelper;
  // Asks the URL launcher plug-in to open an address in the system browser:
  // true when it did. Must be set.
  std::function<Task<bool>(QUrl)> launchUrl;
  // The product's web-site address (a deployment setting).
  QString websiteUrl;
  // The running program's version and build number (the build's when left
  // empty).
  std::function<Task<PackageInfo>()> packageInfo;
  // The host's proxy set-up before a cloud sign-in
  // (configureWindowsFirebaseProxy when left empty).
  std::function<Task<void>()> configureProxy;
  GoogleSignInLimits signInLimits;
  // Downloads the account's photo (none: the icon stays).
  std::shared_ptr<cloud::HttpClient> photoClient;

  // The running app's, from its services: the cloud app's authentication
  // (none without a cloud app), its preferences store and cloud-sync switch,
  // its URL launcher plug-in
  // client (which keeps `app` alive), the web-site address of the
  // deployment settings and an HTTP client of the cloud kit for photos.
  static SettingsServices forRunningApp(std::shared_ptr<AppServices> app);
};

class SettingPageState : public QObject {
  Q_OBJECT

 public:
  // How long the screen's snack bars stay.
  static constexpr std::chrono::seconds kSnackBarWhileSigningIn{12};
  static constexpr std::chrono::seconds kSnackBar{4};

  // The state of `page`, which owns it. The user is taken from the
  // authentication at once; start() runs the asynchronous start-up steps.
  SettingPageState(SettingsServices services, QWidget* page);

  // Starts loadPreferences() (unless they are loaded), loadPackageInfo() and
  // observeLogin(), in this order, without waiting for any of them.
  void start();

  // --- the page-wide state -------------------------------------------------
  SettingsSection selectedSection() const { return selectedSection_; }
  bool soundEffects() const { return soundEffects_; }
  bool animationEffects() const { return animationEffects_; }
  bool openDetailOnItemTap() const { return openDetailOnItemTap_; }
  bool isSigningIn() const { return signingIn_; }
  const std::optional<QString>& progressMessage() const { return progressMessage_; }
  const QString& version() const { return version_; }
  const QString& buildNumber() const { return buildNumber_; }
  Preferences* preferences() const { return preferences_; }
  const std::optional<cloud::User>& user() const { return user_; }
  const SettingsServices& services() const { return services_; }
  // The page, while it is shown; the parent of dialogs and snack bars.
  QWidget* page() const { return page_; }
  // The catalogue of the page's window.
  const AppLocalizations& localizations() const;

  // --- the frame -----------------------------------------------------------
  // Makes `section` the selected one and rebuilds; the selected one does
  // nothing.
  void selectSection(SettingsSection section);
  // Reports a failure of the screen in a snack bar: 12 s while a sign-in or
  // linking runs, else 4 s. Nothing once the screen has closed.
  void showError(const QString& message);
  // The duration showError() would choose now.
  std::chrono::milliseconds snackBarDuration() const;
  // The content of a section for the frame, built from the state now.
  QWidget* buildSection(SettingsSection section);

  // Reads the preferences in a later turn of the event loop and rebuilds.
  ScopedTask loadPreferences();
  // Reads them now, without rebuilding: true when they were read (false when
  // they had been read before or cannot be).
  bool loadPreferencesNow();
  // Reads the preferences loaded before again (another part of the app or
  // another process may have written them) and rebuilds when a value
  // differs; nothing before loadPreferences() has finished.
  void reloadPreferences();
  ScopedTask loadPackageInfo();
  void observeLogin();

  // --- the sections --------------------------------------------------------
  // Each builds its section's widget (general_section.h, account_section.h,
  // sync_section.h, about_section.h) from the state now; the widget hands
  // what the user does back to the operations below.
  GeneralSection* buildGeneralSection();
  AccountSection* buildAccountSection();
  SyncSection* buildSyncSection();
  AboutSection* buildAboutSection();

  // --- General, Sync and About ----------------------------------------------
  // The General controls: store the flag, rebuild, and write the preference
  // without waiting; nothing before the preferences have loaded.
  void setSoundEffects(bool value);
  void setAnimationEffects(bool value);
  void setOpenDetailOnItemTap(bool value);
  // The change action of the sync switch.
  ScopedTask setCloudSync(bool enabled);
  // "Sign in?" over the screen; its "Sign In" opens the Account section.
  void remindSignInDialog();
  // Opens an address in the system browser; a failure is reported as
  // "Unable to open <label>.".
  ScopedTask openExternalLink(QString label, QString address);
  // The About card's version line: "Loading…" until the package information
  // has come, else "<version> (<build number>)", or the version alone.
  QString versionText() const;

  // --- Account (the cloud sign-in and the Google linking, account_sign_in.cpp)
  // The sign-in button's action: the browser flow, then the cloud sign-in,
  // which go on when the screen closes meanwhile (unreported then).
  ScopedTask signInWithGoogle();
  // The browser flow of the desktop sign-in; yields the Google credential.
  // Runs on to its end when the screen closes.
  Task<cloud::GoogleCredential> authenticateGoogle();
  // Shows the progress message "Signing in to Firebase…" and starts the proxy
  // set-up (15 s), then the cloud sign-in with the credential (25 s), guarded
  // by the one process-wide pending cloud sign-in. What it starts touches
  // nothing of the screen and runs on when the screen closes.
  Task<void> finishGoogleSignIn(cloud::GoogleCredential credential);
  // Links a Google account to the signed-in user, or switches to the cloud
  // user that account belongs to; the link action of GoogleAccountLinkSection.
  // The linking (and the switch) goes on when the screen closes meanwhile.
  ScopedTask linkGoogleAccount();
  // Opens the manage-account dialog (UserExitDialog) over the screen.
  void showAccountActions();
  // The downloaded account photos, kept across rebuilds (made on first use).
  AvatarPhotos* avatarPhotos();

  // --- for the sections' operations ------------------------------------------
  void setSigningIn(bool signingIn, std::optional<QString> progressMessage);
  void setProgressMessage(std::optional<QString> progressMessage);
  void setUser(std::optional<cloud::User> user);

 Q_SIGNALS:
  // Rebuild: the page builds the selected section again.
  void changed();

 private:
  // Takes the three flags from the preferences; true when one differed.
  bool readPreferences();
  // Stores a General flag and writes it to the preferences without waiting.
  void setPreference(bool SettingPageState::*flag, const char* key, bool value);

  SettingsServices services_;
  QPointer<QWidget> page_;

  SettingsSection selectedSection_ = SettingsSection::kGeneral;
  bool soundEffects_ = true;
  bool animationEffects_ = true;
  bool openDetailOnItemTap_ = false;
  bool signingIn_ = false;
  std::optional<QString> progressMessage_;
  QString version_;
  QString buildNumber_;
  Preferences* preferences_ = nullptr;
  SubscriptionHolder* userSubscription_ = nullptr;
  std::optional<cloud::User> user_;
  AvatarPhotos* photos_ = nullptr;
};

}  // namespace quillet
