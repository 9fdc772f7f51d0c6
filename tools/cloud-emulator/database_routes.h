// The realtime database's REST interface: GET, PUT, POST, PATCH and DELETE on
// "<path>.json", ETags and conditional writes, event streams, and the access
// rules of the project:
//
//   users/<uid> and everything below it can be read and written with a valid
//   ID token of that uid; nothing else can be read or written at all.
#pragma once

#include "tools/cloud-emulator/services.h"

namespace emulator {

// Registers the routes; they match every path ending in ".json", so they go
// after the other services' routes.
void addDatabaseRoutes(httplib::Server& server, Services& services, const Guard& guard);

}  // namespace emulator
