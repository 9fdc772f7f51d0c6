/*
 * Derives what the settings screen shows of a cloud user. Every string passes through
 * accountProfileValue, which trims it and drops blank values. settingsAccountEmail and
 * accountCardProfile choose among the provider entries and the user's own fields.
 * hasGoogleProvider looks for the Google provider id.
 */
#include "app/ui/settings/account_profile.h"

#include <algorithm>

namespace quillet {

std::optional<QString> accountProfileValue(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  // An all-space value such as "  " trims to empty and so counts as none.
  QString trimmed = value->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<QString> settingsAccountEmail(const cloud::User& user) {
  // Provider order decides: the first entry with a non-blank address wins over later entries and
  // over the user's own address.
  for (const cloud::UserInfo& provider : user.providerData)
    if (auto email = accountProfileValue(provider.email)) return email;
  return accountProfileValue(user.email);
}

namespace {
const QString kGoogleProvider = QStringLiteral("google.com");
}  // namespace

bool hasGoogleProvider(const QList<cloud::UserInfo>& providers) {
  return std::any_of(providers.begin(), providers.end(), [](const cloud::UserInfo& entry) {
    return entry.providerId == kGoogleProvider;
  });
}

AccountCardProfile accountCardProfile(const cloud::User& user) {
  // find_if takes the first Google entry when there are several.
  const auto google = std::find_if(
      user.providerData.begin(), user.providerData.end(),
      [](const cloud::UserInfo& entry) { return entry.providerId == kGoogleProvider; });
  AccountCardProfile profile;
  if (google == user.providerData.end()) {
    profile.email = settingsAccountEmail(user);
    return profile;
  }
  profile.hasGoogle = true;
  // For example, a user with a Google entry and a password entry has two entries and is not
  // Google-only, so a blank Google name stays none even if user.displayName is set.
  const bool googleOnly = user.providerData.size() == 1;
  // The user's own profile stands in only when Google is all there is.
  auto pick = [googleOnly](const QString& fromGoogle, const QString& own) {
    std::optional<QString> value = accountProfileValue(fromGoogle);
    if (!value && googleOnly) value = accountProfileValue(own);
    return value;
  };
  profile.name = pick(google->displayName, user.displayName);
  profile.photoUrl = pick(google->photoUrl, user.photoUrl);
  profile.email = pick(google->email, user.email);
  return profile;
}

}  // namespace quillet
