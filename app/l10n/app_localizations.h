// The message catalogue: every text the app shows, in nine languages.
//
//   const AppLocalizations& t = lookupAppLocalizations(locale);
//   label->setText(t.searchHint());
//   error->setText(t.startupFailed(describeError(failure)));
//
// A catalogue is one language's table of texts behind one member per key.
// The texts live in translations/quillet_<language>.ts (Qt Linguist files;
// the message ids are the keys, the comments say where each text is shown),
// which the build checks and compiles into the library. Every language
// answers every key itself: there is no fallback from one language to
// another, and the build fails when a file lacks a key or has an unfinished
// one.
//
// Catalogues are immutable. lookupAppLocalizations() hands out one shared
// instance per language that lives as long as the program, so a reference
// to it may be kept and read from any thread.
//
// Which language a window uses is decided by DesktopLocalizations
// (desktop_localizations.h) from the system's preferred languages; code
// that runs outside any window takes systemLocalizations().
#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <string_view>

#include "app/l10n/app_locale.h"

class QTranslator;

namespace quillet {

class AppLocalizations {
 public:
  virtual ~AppLocalizations();
  AppLocalizations(const AppLocalizations&) = delete;
  AppLocalizations& operator=(const AppLocalizations&) = delete;

  // Texts used as they are.
  QString accountDeleted() const;
  QString accountDeletionFailed() const;
  QString animationEffects() const;
  QString cancel() const;
  QString clearAllBody() const;
  QString clearAllTitle() const;
  QString clipSaveFailed() const;
  QString confirm() const;
  QString connectingToGoogle() const;
  QString copy() const;
  QString copyItem() const;
  // The key "delete" (a C++ keyword cannot name a member).
  QString delete_() const;
  QString deleteAccount() const;
  QString deleteAccountEllipsis() const;
  QString deleteAccountMessage() const;
  QString deleteAccountTitle() const;
  QString edit() const;
  QString firebasePreviousAttempt() const;
  QString firebasePreviousSignIn() const;
  QString firebaseSignInTimeout() const;
  QString folderName() const;
  QString googleBrowserInvalid() const;
  QString googleBrowserSuccess() const;
  QString googleBrowserUnavailable() const;
  QString googleInvalidGrant() const;
  QString googleLinkFailed() const;
  QString googleLinked() const;
  QString googleMissingToken() const;
  QString googleOAuthClientRejected() const;
  QString googleSignInCancelled() const;
  QString googleSignInNotCompleted() const;
  QString googleSignInNotConfigured() const;
  QString googleSignInTimedOut() const;
  QString googleSwitched() const;
  QString googleTokenTimeout() const;
  QString googleUnreachable() const;
  QString imageLabel() const;
  QString itemClick() const;
  QString linkGoogleAccount() const;
  QString linkGoogleNote() const;
  QString loading() const;
  QString manageAccountEllipsis() const;
  QString manageAccountMessage() const;
  QString manageAccountTitle() const;
  QString menuClear() const;
  QString menuQuit() const;
  QString menuSetting() const;
  QString moveToFolder() const;
  QString mustSignInBeforeSync() const;
  QString noData() const;
  QString openDetailPage() const;
  QString openLink() const;
  QString openWebsiteTooltip() const;
  QString pin() const;
  QString pinned() const;
  QString rename() const;
  QString renameFolder() const;
  QString save() const;
  QString scrollFoldersBack() const;
  QString scrollFoldersForward() const;
  QString searchHint() const;
  QString sectionAbout() const;
  QString sectionAccount() const;
  QString sectionGeneral() const;
  QString sectionSync() const;
  QString settingsTitle() const;
  QString signIn() const;
  QString signInAction() const;
  QString signInBeforeEnabling() const;
  QString signInEllipsis() const;
  QString signInHistory() const;
  QString signInQuestion() const;
  QString signInWithGoogle() const;
  QString signOut() const;
  QString signedIn() const;
  QString signingInToFirebase() const;
  QString soundEffects() const;
  QString starting() const;
  QString syncWithCloud() const;
  QString theWebsite() const;
  QString titleOptional() const;
  QString unablePrepareDeletion() const;
  QString unableSignOut() const;
  QString unableUpdateSync() const;
  QString unpin() const;
  QString waitingForGoogleBrowser() const;
  QString waitingForSignIn() const;
  QString website() const;
  QString windowsProxyTimeout() const;

  // Texts with an argument. The argument is put in unchanged (no escaping,
  // trimming or quoting) where the language places it; the status is
  // written in decimal digits without grouping.
  QString firebaseSignInFailed(const QString& detail) const;
  QString googleTokenExchangeFailed(int status) const;
  QString listError(const QString& error) const;
  QString startupFailed(const QString& error) const;
  QString unableOpenLabel(const QString& label) const;
  QString versionLabel(const QString& version) const;

 protected:
  // `table` names the compiled translation file: "de" for quillet_de.ts.
  explicit AppLocalizations(const char* table);

 private:
  QString text(std::string_view id) const;

  std::unique_ptr<QTranslator> table_;
};

// The nine catalogues, one per language. Traditional Chinese derives from
// Simplified Chinese, whose texts it shares for a few keys; each still has a
// complete table of its own.
class AppLocalizationsDa final : public AppLocalizations {
 public:
  AppLocalizationsDa();
};
class AppLocalizationsDe final : public AppLocalizations {
 public:
  AppLocalizationsDe();
};
class AppLocalizationsEn final : public AppLocalizations {
 public:
  AppLocalizationsEn();
};
class AppLocalizationsEs final : public AppLocalizations {
 public:
  AppLocalizationsEs();
};
class AppLocalizationsFr final : public AppLocalizations {
 public:
  AppLocalizationsFr();
};
class AppLocalizationsJa final : public AppLocalizations {
 public:
  AppLocalizationsJa();
};
class AppLocalizationsKo final : public AppLocalizations {
 public:
  AppLocalizationsKo();
};
class AppLocalizationsZh : public AppLocalizations {
 public:
  AppLocalizationsZh();

 protected:
  using AppLocalizations::AppLocalizations;
};
class AppLocalizationsZhHant final : public AppLocalizationsZh {
 public:
  AppLocalizationsZhHant();
};

// The catalogue of `locale`'s language, compared in canonical form: "zh"
// with the script "Hant" (exactly that case) is Traditional Chinese, any
// other "zh" Simplified Chinese, whatever the region; "da", "de", "en",
// "es", "fr", "ja" and "ko" their own language. Turning a Taiwan or Hong
// Kong region into the script "Hant" is locale resolution's job, which only
// hands over locales of the form this expects. Throws std::invalid_argument
// for any other language.
const AppLocalizations& lookupAppLocalizations(const AppLocale& locale);

// The same for a Qt locale. Qt fills in the script itself, so QLocale("zh_TW")
// has the script "Hant" and gets Traditional Chinese.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);

// What a root application asks for the catalogue of its resolved locale.
// There is one, constant: appLocalizationsDelegate.
class AppLocalizationsDelegate {
 public:
  // Whether `locale`'s language, in canonical form, has a catalogue; script
  // and region are not looked at.
  bool isSupported(const AppLocale& locale) const;

  // lookupAppLocalizations(locale), at once.
  const AppLocalizations& load(const AppLocale& locale) const;
};

inline constexpr AppLocalizationsDelegate appLocalizationsDelegate;

}  // namespace quillet
