/*
 * Fills the settings screen's services from the running app and carries the screen's state between
 * rebuilds. Every setter and every finished asynchronous step stores its result and emits
 * changed(), from which the page builds the selected section again; the section widgets call back
 * into the operations here. The preferences go through one guarded first load, whichever of
 * loadPreferences() and loadPreferencesNow() gets there first. Later reloads emit only when a flag
 * differs. Dialogs and snack bars are parented to the page through a QPointer, so they are skipped
 * once the page is gone.
 */
#include "app/ui/settings/setting_page_state.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "app/l10n/app_localizations.h"
#include "app/services/app_services.h"
#include "app/sync/cloud_sync_switch.h"
#include "app/ui/settings/about_section.h"
#include "app/ui/settings/account_section.h"
#include "app/ui/settings/avatar_photos.h"
#include "app/ui/settings/general_section.h"
#include "app/ui/settings/sync_section.h"
#include "app/ui/settings/user_exit_dialog.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/ui/support/stream_bridge.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/preferences.h"
#include "cloud/app.h"
#include "cloud/deployment_settings.h"
#include "core/awaitables.h"

namespace quillet {

namespace {

// Fills in only the package-info source, so a caller that leaves it empty gets the platform's. The
// constructor applies this again, which changes nothing for services already filled.
SettingsServices withDefaults(SettingsServices services) {
  if (!services.packageInfo) services.packageInfo = &PackageInfo::fromPlatform;
  return services;
}

}  // namespace

SettingsServices SettingsServices::forRunningApp(std::shared_ptr<AppServices> app) {
  // Read once: the deployment settings do not change while the app runs, and
  // a file that cannot be read has already stopped the start-up.
  static const QString websiteUrl = [] {
    // This is a function-local static, so the lambda runs on the first call only; a load that
    // throws leaves the address empty for the rest of the process.
    try {
      return cloud::DeploymentSettings::load().websiteUrl;
    } catch (const std::exception&) {
      return QString();
    }
  }();
  SettingsServices services;
  // Without a cloud app, auth stays null; the constructor then reads no user, and observeLogin()
  // subscribes to nothing.
  if (app->cloudApp) services.auth = &app->cloudApp->auth();
  services.preferences = app->preferences;
  services.cloudSync = app->cloudSync;
  services.syncHelper = app->syncHelper;
  services.launchUrl = [app](QUrl url) { return app->urlLauncher.launchUrl(std::move(url)); };
  services.websiteUrl = websiteUrl;
  // The photo client is a static built from the first call's cloud app options; every later call
  // shares it, whatever its app.
  if (app->cloudApp) {
    // One for the process: every settings screen shares its connections.
    static const std::shared_ptr<cloud::HttpClient> photoClient =
        std::make_shared<cloud::HttpClient>(app->cloudApp->options().extraCaCertificatesFile);
    services.photoClient = photoClient;
  }
  return withDefaults(std::move(services));
}

SettingPageState::SettingPageState(SettingsServices services, QWidget* page)
    : QObject(page), services_(withDefaults(std::move(services))), page_(page) {
  // The current user is read at once, so the first build shows it before the userChanges
  // subscription delivers anything.
  if (services_.auth) user_ = services_.auth->currentUser();
  // The sync switch shows the app-wide state, whoever changes it.
  watchWhileAlive(this, services_.cloudSync->state(), [this](bool) { Q_EMIT changed(); });
}

void SettingPageState::start() {
  // Skipped when loadPreferencesNow() has already read the store. The three steps are started but
  // not awaited.
  if (!preferences_) loadPreferences();
  loadPackageInfo();
  observeLogin();
}

const AppLocalizations& SettingPageState::localizations() const {
  return UiScope::localizationsOf(page_);
}

void SettingPageState::selectSection(SettingsSection section) {
  if (section == selectedSection_) return;
  selectedSection_ = section;
  Q_EMIT changed();
}

std::chrono::milliseconds SettingPageState::snackBarDuration() const {
  // The seconds constants convert to milliseconds: 12000 while signing in, else 4000.
  return signingIn_ ? kSnackBarWhileSigningIn : kSnackBar;
}

void SettingPageState::showError(const QString& message) {
  // page_ is a QPointer and becomes null once the page is destroyed.
  if (!page_) return;
  SnackBarHost::of(page_)->showSnackBar(message, snackBarDuration());
}

QWidget* SettingPageState::buildSection(SettingsSection section) {
  switch (section) {
    case SettingsSection::kGeneral:
      return buildGeneralSection();
    case SettingsSection::kAccount:
      return buildAccountSection();
    case SettingsSection::kSync:
      return buildSyncSection();
    case SettingsSection::kAbout:
      return buildAboutSection();
  }
  // Reached only for a value outside the four sections; the caller then receives null.
  return nullptr;
}

ScopedTask SettingPageState::loadPreferences() {
  // A turn of the event loop first: the screen is shown with its switches
  // disabled, and the store is read only after that.
  co_await delay(std::chrono::milliseconds(0));
  // loadPreferencesNow() returns false when the store was already read, so a rebuild follows only
  // a first successful read.
  if (loadPreferencesNow()) Q_EMIT changed();
}

bool SettingPageState::loadPreferencesNow() {
  if (preferences_ || !services_.preferences) return false;
  try {
    services_.preferences->reload();
  } catch (const std::exception&) {
    // The switches stay disabled with their first values; nothing is shown.
    return false;
  }
  // Stored only after a successful reload, so a failed first read leaves preferences_ null and
  // every setter and reload returning early.
  preferences_ = services_.preferences;
  readPreferences();
  return true;
}

void SettingPageState::reloadPreferences() {
  if (!preferences_) return;  // loadPreferences() reads them still
  try {
    preferences_->reload();
  } catch (const std::exception&) {
    return;  // the values read before stay, as a failed first read leaves them
  }
  if (readPreferences()) Q_EMIT changed();
}

bool SettingPageState::readPreferences() {
  const bool sound = preferences_->getBool(prefkeySoundEffects, prefkeySoundEffectsWhenMissing);
  const bool animation =
      preferences_->getBool(prefkeyAnimationEffects, prefkeyAnimationEffectsWhenMissing);
  const bool openDetail =
      preferences_->getBool(prefkeyOpenDetailOnItemTap, prefkeyOpenDetailOnItemTapWhenMissing);
  // Compared before the fields are overwritten. Stored values true, true, false against a store
  // holding true, false, false give true, so the caller emits changed().
  const bool differ = sound != soundEffects_ || animation != animationEffects_ ||
                      openDetail != openDetailOnItemTap_;
  soundEffects_ = sound;
  animationEffects_ = animation;
  openDetailOnItemTap_ = openDetail;
  return differ;
}

ScopedTask SettingPageState::loadPackageInfo() {
  PackageInfo info;
  try {
    info = co_await services_.packageInfo();
  } catch (const std::exception&) {
    // The About card keeps its loading text.
    co_return;
  }
  version_ = info.version;
  buildNumber_ = info.buildNumber;
  Q_EMIT changed();
}

void SettingPageState::observeLogin() {
  // The guard makes a second call a no-op, so user changes are not delivered twice.
  if (!services_.auth || userSubscription_) return;
  // Owned by this state: the subscription ends with the screen.
  userSubscription_ =
      listenWhileAlive(this, services_.auth->userChanges(),
                       [this](const std::optional<cloud::User>& user) { setUser(user); });
}

void SettingPageState::setSigningIn(bool signingIn, std::optional<QString> progressMessage) {
  signingIn_ = signingIn;
  progressMessage_ = std::move(progressMessage);
  Q_EMIT changed();
}

void SettingPageState::setProgressMessage(std::optional<QString> progressMessage) {
  progressMessage_ = std::move(progressMessage);
  Q_EMIT changed();
}

void SettingPageState::setUser(std::optional<cloud::User> user) {
  user_ = std::move(user);
  Q_EMIT changed();
}

void SettingPageState::setPreference(bool SettingPageState::*flag, const char* key, bool value) {
  if (!preferences_) return;
  // Assigns through the member pointer, so the three General setters share this body. The rebuild
  // comes before the write, so the switch shows the new value at once.
  this->*flag = value;
  Q_EMIT changed();
  // A failed write is not noticed: the page keeps the new value.
  preferences_->setBool(key, value);
}

GeneralSection* SettingPageState::buildGeneralSection() {
  return new GeneralSection(*this);
}

AccountSection* SettingPageState::buildAccountSection() {
  return new AccountSection(*this);
}

SyncSection* SettingPageState::buildSyncSection() {
  return new SyncSection(*this);
}

AboutSection* SettingPageState::buildAboutSection() {
  return new AboutSection(*this);
}

void SettingPageState::setSoundEffects(bool value) {
  setPreference(&SettingPageState::soundEffects_, prefkeySoundEffects, value);
}

void SettingPageState::setAnimationEffects(bool value) {
  setPreference(&SettingPageState::animationEffects_, prefkeyAnimationEffects, value);
}

void SettingPageState::setOpenDetailOnItemTap(bool value) {
  setPreference(&SettingPageState::openDetailOnItemTap_, prefkeyOpenDetailOnItemTap, value);
}

ScopedTask SettingPageState::setCloudSync(bool enabled) {
  // Only switching on needs a user; switching off goes to the switch even when nobody is signed
  // in.
  if (enabled && !user_) {
    remindSignInDialog();
    co_return;
  }
  try {
    // The switch shows the outcome through its state; a false result (not
    // switched on) changes nothing here.
    co_await services_.cloudSync->setEnabled(enabled);
  } catch (const std::exception&) {
    showError(localizations().unableUpdateSync());
  }
}

void SettingPageState::remindSignInDialog() {
  if (!page_) return;
  const AppLocalizations& t = localizations();
  auto* dialog = new AlertDialog(page_);
  dialog->setObjectName(QStringLiteral("signInReminder"));
  dialog->setTitle(t.signInQuestion());
  dialog->setMessage(t.mustSignInBeforeSync());
  // The dialog's actions can run after the state is gone; the QPointer is null then, and the
  // section change is skipped.
  QPointer<SettingPageState> self(this);
  const SettingsTheme& look = Theme::of(page_).settings;
  dialog->addAction(t.cancel(), look.reminderCancel, [dialog] { dialog->reject(); });
  dialog->addAction(t.signInAction(), look.reminderConfirm, [dialog, self] {
    dialog->accept();
    if (self) self->selectSection(SettingsSection::kAccount);
  });
  dialog->open();
}

ScopedTask SettingPageState::openExternalLink(QString label, QString address) {
  bool opened = false;
  try {
    const QUrl url(address, QUrl::StrictMode);
    // A string without a scheme, such as a bare host name, parses as a relative URL. It is not
    // launched and is reported as a failure.
    if (url.isValid() && !url.scheme().isEmpty()) opened = co_await services_.launchUrl(url);
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened) showError(localizations().unableOpenLabel(label));
}

QString SettingPageState::versionText() const {
  // A version of "3.0" with a build of "12" gives "3.0 (12)"; with an empty build number the
  // result is just "3.0".
  if (version_.isEmpty()) return localizations().loading();
  if (buildNumber_.isEmpty()) return version_;
  return version_ + QStringLiteral(" (") + buildNumber_ + QStringLiteral(")");
}

void SettingPageState::showAccountActions() {
  if (!page_) return;
  // Parented to the page, so the dialog is destroyed along with the page.
  auto* dialog =
      new UserExitDialog(services_.auth, services_.cloudSync, services_.syncHelper, page_);
  dialog->open();
}

AvatarPhotos* SettingPageState::avatarPhotos() {
  // Made on first use as a child of the state, so it outlives section rebuilds and goes with the
  // page; a null photoClient is passed on as it is.
  if (!photos_) photos_ = new AvatarPhotos(services_.photoClient, this);
  return photos_;
}

}  // namespace quillet
