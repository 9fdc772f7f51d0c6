// The texts the settings screen shows for the outcomes of a Google sign-in.
#pragma once

#include <QString>

namespace quillet {

class AppLocalizations;
class WindowsGoogleSignInException;

// The localised text of the error's code (compared exactly); for a code
// without a text of its own, the error's English message.
QString windowsGoogleSignInMessage(const AppLocalizations& t,
                                   const WindowsGoogleSignInException& error);

}  // namespace quillet
