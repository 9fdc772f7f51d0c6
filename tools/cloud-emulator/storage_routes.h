// Cloud Storage for Firebase, the "v0" REST interface the client kits use:
// multipart upload, metadata, download (alt=media), list and delete, with the
// ID token in "Authorization: Firebase <token>" and the project's rules:
//
//   objects below users/<uid>/ can be read, listed, written and deleted with
//   a valid ID token of that uid; nothing else.
#pragma once

#include "tools/cloud-emulator/services.h"

namespace emulator {

void addStorageRoutes(httplib::Server& server, Services& services, const Guard& guard);

}  // namespace emulator
