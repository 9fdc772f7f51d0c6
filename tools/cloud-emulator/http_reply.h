// Replies in the shapes of the emulated services, and the faults that the
// control calls inject into them.
#pragma once

#include <httplib.h>

#include <map>
#include <string>

#include "tools/cloud-emulator/control.h"
#include "tools/cloud-emulator/json_util.h"

namespace emulator {

void sendJson(httplib::Response& res, int status, const Json& body);
void sendJson(httplib::Response& res, int status, const nlohmann::ordered_json& body);

// Realtime database: {"error": "<text>"}.
void sendDatabaseError(httplib::Response& res, int status, const std::string& message);
// Storage: {"error": {"code": <status>, "message": "<text>"}}.
void sendStorageError(httplib::Response& res, int status, const std::string& message);
// Authentication: {"error": {"code", "message", "errors": [...], "status"}}
// where message is the code, optionally followed by " : <detail>".
void sendAuthError(httplib::Response& res, int status, const std::string& code,
                   const std::string& detail = {});

// The reply a fault makes of a request to `req.path` (shaped for the service
// that the path belongs to).
void sendFault(Fault fault, const httplib::Request& req, httplib::Response& res);

bool wantsEventStream(const httplib::Request& req);

// The fields of an application/x-www-form-urlencoded text.
std::multimap<std::string, std::string> parseForm(const std::string& body);

}  // namespace emulator
