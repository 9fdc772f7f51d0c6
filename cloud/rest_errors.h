// The CloudError that a refusing reply of each service means.
#pragma once

#include <QString>

#include "cloud/errors.h"
#include "cloud/http_client.h"

namespace quillet::cloud {

// The kit's code for an authentication service error ("EMAIL_EXISTS",
// "INVALID_IDP_RESPONSE : detail"...): Firebase's own codes, and for codes
// it has no name for, the server's code in lower case with hyphens.
QString authErrorCode(const QString& serverMessage);

// The failure of a reply of the authentication or token service.
CloudError authError(const HttpReply& reply);

// The failure of a realtime-database reply ({"error": "..."}): 401 and 403
// "permission-denied", 400 "invalid-argument", 404 "not-found", 5xx
// "unavailable", others "unknown".
CloudError databaseError(const HttpReply& reply);

// The failure of a storage reply ({"error": {"code", "message"}}): 401
// "unauthenticated", 402 "quota-exceeded", 403 "unauthorized", 404
// "object-not-found", others "unknown".
CloudError storageError(const HttpReply& reply);

// A reply whose body is not what the service sends (malformed JSON, a wrong
// content type).
CloudError invalidResponse(const QString& what);

// A failure of the server side or of the way to it, that a later try may not
// see again (no reply, 5xx, 408, 429).
bool isTransient(const CloudError& error);

}  // namespace quillet::cloud
