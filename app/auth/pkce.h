// The secrets of one sign-in run and the code challenge that proves the
// verifier (RFC 7636, method S256).
#pragma once

#include <QString>

namespace quillet {

// 32 bytes of the system's secure random generator, Base64url-encoded without
// "=": 43 characters. The sign-in's code verifier and its state.
QString randomToken();

// Base64url (without "=") of the SHA-256 digest of the verifier's ASCII bytes.
QString codeChallengeS256(const QString& verifier);

}  // namespace quillet
