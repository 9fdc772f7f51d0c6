// Google's authorization endpoint, "/o/oauth2/v2/auth", as a browser meets it
// in the desktop sign-in.
//
//   GET  /o/oauth2/v2/auth?client_id=..&redirect_uri=..&response_type=code
//        &scope=..&state=..&code_challenge=..&code_challenge_method=S256
//        A request for an unknown client or with a redirect URI the client may
//        not use gets an error page. Other faults of the request, or a
//        consent chosen beforehand (control call "oauth-consent"), redirect the
//        browser back at once. Otherwise the account chooser: a plain HTML form
//        that offers the Google accounts the emulator knows, a field for
//        another address, and "Cancel".
//   POST /o/oauth2/v2/auth
//        The chooser's form: redirects to the client's loopback address with
//        a code and the state, or with error=access_denied after "Cancel".
#pragma once

#include "tools/cloud-emulator/services.h"

namespace emulator {

void addAuthorizationRoutes(httplib::Server& server, Services& services, const Guard& guard);

// The Google account the chooser makes of an address typed into its form: the
// same address always gives the same account (its sub is derived from it).
GoogleProfile profileForAddress(const std::string& email, const std::string& name);

}  // namespace emulator
