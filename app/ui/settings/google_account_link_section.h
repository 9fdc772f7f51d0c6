// GoogleAccountLinkSection: under the account of the Account and Sync
// sections, the offer to link a Google account.
//
// Empty (and taking no space) when the user has Google and no sign-in or
// linking runs. Otherwise, inside the given margins, a column aligned to the
// start: without Google, the "Link Google Account" button with the Google
// logo (disabled while signing in) and, 8 pixels below, its note in 13-pixel
// grey; while signing in, a waiting indicator without message ("Waiting for
// sign in…"), 12 pixels below the note when there is one.
#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>

#include "cloud/auth.h"

namespace quillet {

class AppLocalizations;

class GoogleAccountLinkSection : public QWidget {
  Q_OBJECT

 public:
  GoogleAccountLinkSection(const AppLocalizations& t, const QList<cloud::UserInfo>& providers,
                           bool signingIn, std::function<void()> onLink, QMargins margins,
                           QWidget* parent = nullptr);
};

}  // namespace quillet
