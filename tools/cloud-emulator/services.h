// Everything the routes of the emulator share: its options and the state of
// the emulated services. Owned by Emulator; the routes hold a reference.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>

#include "tools/cloud-emulator/accounts.h"
#include "tools/cloud-emulator/control.h"
#include "tools/cloud-emulator/database.h"
#include "tools/cloud-emulator/emulator_options.h"
#include "tools/cloud-emulator/oauth.h"
#include "tools/cloud-emulator/object_store.h"
#include "tools/cloud-emulator/tokens.h"

namespace emulator {

struct Services {
  Services(const EmulatorOptions& options, const std::filesystem::path& stateFolder,
           std::string signingKey);

  const EmulatorOptions& options;
  TokenIssuer issuer;
  Accounts accounts;
  Database database;
  ObjectStore objects;
  OAuthServer oauth;
  Control control;

  // Ends every open event stream (the connection drops).
  void cutStreams();
};

// Wraps a route's handler with what the control calls may impose on every
// reply of the services: a stall, then an injected fault.
using Guard = std::function<httplib::Server::Handler(httplib::Server::Handler)>;

}  // namespace emulator
