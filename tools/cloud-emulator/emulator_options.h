// The emulator's command line.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tools/cloud-emulator/oauth.h"

namespace emulator {

struct EmulatorOptions {
  int port = 0;  // 0: a free port
  bool plainHttp = false;
  std::filesystem::path dataDir;  // empty: a temporary folder removed at exit
  std::string projectId = "quillet-emulator";
  std::string apiKey = "emulator-api-key";
  std::map<std::string, OAuthClient> oauthClients;  // by client id
  int keepAliveSeconds = 30;

  std::string bucket() const { return projectId + ".appspot.com"; }
};

// Parses the arguments; sets `error` (a usage line for --help) and yields
// nothing when they are wrong.
std::optional<EmulatorOptions> parseOptions(int argc, char** argv, std::string* error);

extern const char kUsage[];

}  // namespace emulator
