#include "app/ui/settings/account_profile.h"

namespace quillet {

std::optional<QString> accountProfileValue(const std::optional<QString>& value) {
  if (!value) return std::nullopt;
  QString trimmed = value->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

std::optional<QString> settingsAccountEmail(const cloud::User& user) {
  for (const cloud::UserInfo& provider : user.providerData)
    if (auto email = accountProfileValue(provider.email)) return email;
  return accountProfileValue(user.email);
}

}  // namespace quillet
