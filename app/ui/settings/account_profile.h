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

}  // namespace quillet
