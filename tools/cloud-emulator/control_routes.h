// The control calls of the tests, under /__emulator/ (a path no emulated
// service uses). Each takes and answers JSON; a bad call gets 400 with
// {"error": "<text>"}. They bypass the access rules, stalls and faults, and
// answer peers on the loopback interface only (403 for any other).
//
//   POST /__emulator/reset            all data, accounts, codes, stalls, faults
//                                     and denials gone; open streams dropped
//   POST /__emulator/token-lifetime   {"seconds": n}: lifetime of new ID tokens
//   POST /__emulator/revoke           {"uid": u}: u's ID and refresh tokens end;
//                                     u's streams get "auth_revoked"
//   POST /__emulator/drop-streams     every open event stream is cut
//   POST /__emulator/stall            {"path": prefix, "method": m?}: matching
//                                     requests wait until the next release
//   POST /__emulator/release          stalled requests go on; stalls end
//   GET  /__emulator/stalled          {"waiting": n}: requests held by stalls
//   POST /__emulator/fault            {"path": prefix, "method": m?, "fault": f,
//                                     "count": n?}: the next n (1) matching
//                                     replies get fault f: "server-error",
//                                     "malformed-json", "wrong-content-type" or
//                                     "cut" (an event stream: after its first
//                                     frame)
//   POST /__emulator/reply            {"path": prefix, "method": m?, "status": s,
//                                     "body": text?, "contentType": t?,
//                                     "count": n?}: the next n (1) matching
//                                     requests get exactly this reply
//   POST /__emulator/deny             {"path": p}: the database rules stop
//                                     allowing access at, above or below p;
//                                     streams there get "cancel"
//   GET  /__emulator/data/<path>      the database value at <path>
//   PUT  /__emulator/data/<path>      writes it (as any write: streams see it)
//   POST /__emulator/oauth-code       {"clientId", "redirectUri",
//                                     "codeChallenge", "codeChallengeMethod"?,
//                                     "account": {"sub", "email"?, "name"?,
//                                     "picture"?, "emailVerified"?}}:
//                                     {"code": c}, as after the browser consent
//   POST /__emulator/oauth-consent    {"account": {...}} or {"decline": true}:
//                                     the authorization endpoint redirects at
//                                     once, as if that account consented (or
//                                     the user cancelled), without its page;
//                                     {} shows the page again
//   POST /__emulator/google-id-token  {"clientId", "account"}: {"idToken": t}
//   POST /__emulator/accounts         {"email"?, "displayName"?}: an account
//                                     without sign-in provider:
//                                     {"localId", "idToken", "refreshToken"}
#pragma once

#include "tools/cloud-emulator/services.h"

namespace emulator {

void addControlRoutes(httplib::Server& server, Services& services);

}  // namespace emulator
