// The authentication service: Identity Toolkit v1 (accounts:signInWithIdp,
// accounts:lookup), the Secure Token service (token refresh) and the Google
// OAuth token endpoint of the desktop sign-in ("/token").
//
// signInWithIdp accepts only Google ID tokens that the emulator's own token
// endpoint issued (see OAuthServer) for one of its OAuth clients.
#pragma once

#include "tools/cloud-emulator/services.h"

namespace emulator {

void addAuthRoutes(httplib::Server& server, Services& services, const Guard& guard);

// The numeric project number the token service reports for a project id
// (the emulator derives a stable one).
std::string projectNumber(const std::string& projectId);

}  // namespace emulator
