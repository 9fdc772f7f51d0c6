// Every key of the message catalogue, written down once.
//
// The translation files (translations/quillet_<language>.ts) carry one
// message per key, with the key as its id. The accessor class
// AppLocalizations defines one member per key from these lists, and the
// build's translation check compares every file with them, so a key cannot
// be missing from a language, nor a file carry a key the code does not know.
//
// To add a key: add it to the right list below, declare its member in
// app_localizations.h, and add the message to all nine translation files.
#pragma once

#include <string_view>

// Keys whose text is used as it is. `delete_` is the key "delete", whose
// member cannot be named after the C++ keyword.
#define QUILLET_PLAIN_MESSAGE_KEYS(X) \
  X(accountDeleted)                   \
  X(accountDeletionFailed)            \
  X(animationEffects)                 \
  X(cancel)                           \
  X(clearAllBody)                     \
  X(clearAllTitle)                    \
  X(clipSaveFailed)                   \
  X(confirm)                          \
  X(connectingToGoogle)               \
  X(copy)                             \
  X(copyItem)                         \
  X(delete_)                          \
  X(deleteAccount)                    \
  X(deleteAccountEllipsis)            \
  X(deleteAccountMessage)             \
  X(deleteAccountTitle)               \
  X(edit)                             \
  X(firebasePreviousAttempt)          \
  X(firebasePreviousSignIn)           \
  X(firebaseSignInTimeout)            \
  X(folderName)                       \
  X(googleBrowserInvalid)             \
  X(googleBrowserSuccess)             \
  X(googleBrowserUnavailable)         \
  X(googleInvalidGrant)               \
  X(googleLinkFailed)                 \
  X(googleLinked)                     \
  X(googleMissingToken)               \
  X(googleOAuthClientRejected)        \
  X(googleSignInCancelled)            \
  X(googleSignInNotCompleted)         \
  X(googleSignInNotConfigured)        \
  X(googleSignInTimedOut)             \
  X(googleSwitched)                   \
  X(googleTokenTimeout)               \
  X(googleUnreachable)                \
  X(imageLabel)                       \
  X(itemClick)                        \
  X(linkGoogleAccount)                \
  X(linkGoogleNote)                   \
  X(loading)                          \
  X(manageAccountEllipsis)            \
  X(manageAccountMessage)             \
  X(manageAccountTitle)               \
  X(menuClear)                        \
  X(menuQuit)                         \
  X(menuSetting)                      \
  X(moveToFolder)                     \
  X(mustSignInBeforeSync)             \
  X(noData)                           \
  X(openDetailPage)                   \
  X(openLink)                         \
  X(openWebsiteTooltip)               \
  X(pin)                              \
  X(pinned)                           \
  X(rename)                           \
  X(renameFolder)                     \
  X(save)                             \
  X(scrollFoldersBack)                \
  X(scrollFoldersForward)             \
  X(searchHint)                       \
  X(sectionAbout)                     \
  X(sectionAccount)                   \
  X(sectionGeneral)                   \
  X(sectionSync)                      \
  X(settingsTitle)                    \
  X(signIn)                           \
  X(signInAction)                     \
  X(signInBeforeEnabling)             \
  X(signInEllipsis)                   \
  X(signInHistory)                    \
  X(signInQuestion)                   \
  X(signInWithGoogle)                 \
  X(signOut)                          \
  X(signedIn)                         \
  X(signingInToFirebase)              \
  X(soundEffects)                     \
  X(starting)                         \
  X(syncWithCloud)                    \
  X(theWebsite)                       \
  X(titleOptional)                    \
  X(unablePrepareDeletion)            \
  X(unableSignOut)                    \
  X(unableUpdateSync)                 \
  X(unpin)                            \
  X(waitingForGoogleBrowser)          \
  X(waitingForSignIn)                 \
  X(website)                          \
  X(windowsProxyTimeout)

// Keys whose text holds one argument, written %1 in the translation files
// (where the language puts it). The member takes the argument.
#define QUILLET_ARGUMENT_MESSAGE_KEYS(X) \
  X(firebaseSignInFailed)                \
  X(googleTokenExchangeFailed)           \
  X(listError)                           \
  X(startupFailed)                       \
  X(unableOpenLabel)                     \
  X(versionLabel)

namespace quillet {

// The message id of a key in the translation files: the member's name
// without a trailing underscore.
constexpr std::string_view messageIdOf(std::string_view memberName) {
  if (memberName.ends_with('_')) memberName.remove_suffix(1);
  return memberName;
}

struct MessageKey {
  std::string_view id;
  bool takesArgument;
};

// The two lists expand to the entries, one after the other.
// clang-format off
inline constexpr MessageKey kMessageKeys[] = {
#define QUILLET_PLAIN_KEY_ENTRY(name) {messageIdOf(#name), false},
#define QUILLET_ARGUMENT_KEY_ENTRY(name) {messageIdOf(#name), true},
    QUILLET_PLAIN_MESSAGE_KEYS(QUILLET_PLAIN_KEY_ENTRY)
    QUILLET_ARGUMENT_MESSAGE_KEYS(QUILLET_ARGUMENT_KEY_ENTRY)
#undef QUILLET_PLAIN_KEY_ENTRY
#undef QUILLET_ARGUMENT_KEY_ENTRY
};
// clang-format on

}  // namespace quillet
