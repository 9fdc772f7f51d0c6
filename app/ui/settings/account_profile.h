// What the settings screen shows of a cloud user's profile.
#pragma once

#include <QString>

#include <optional>

#include "cloud/auth.h"

namespace quillet {

// The value trimmed of surrounding white space; none when it is none or
// empty after trimming.
std::optional<QString> accountProfileValue(const std::optional<QString>& value);

// The e-mail address shown for a user: the first sign-in provider entry whose
// e-mail address, trimmed, is not empty, else the user's own address,
// trimmed; none when neither has one.
std::optional<QString> settingsAccountEmail(const cloud::User& user);

// What the Account card shows of a signed-in user. The Google entry is the
// first sign-in provider "google.com"; a user is Google-only when that is
// the one entry. Name, photo and e-mail address come from the Google entry,
// and from the user's own profile only for a Google-only user; without a
// Google entry the address is settingsAccountEmail() and there is no photo.
struct AccountCardProfile {
  std::optional<QString> name;  // none: the card says "Signed in"
  std::optional<QString> photoUrl;
  std::optional<QString> email;
  bool hasGoogle = false;
};
AccountCardProfile accountCardProfile(const cloud::User& user);

// Whether any sign-in provider of the list is "google.com".
bool hasGoogleProvider(const QList<cloud::UserInfo>& providers);

}  // namespace quillet
