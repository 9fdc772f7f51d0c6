/*
 * Builds every service's state from the options and state folder, giving each store its own path
 * there, or an empty path when the folder is empty.
 */
#include "tools/cloud-emulator/services.h"

namespace emulator {

namespace {
std::filesystem::path under(const std::filesystem::path& folder, const char* name) {
  return folder.empty() ? folder : folder / name;
}
}  // namespace

// issuer is declared before accounts and oauth, which take it by reference, so it is built first.
Services::Services(const EmulatorOptions& options, const std::filesystem::path& stateFolder,
                   std::string signingKey)
    : options(options),
      issuer(std::move(signingKey), options.projectId),
      accounts(under(stateFolder, "accounts.json"), issuer),
      database(stateFolder),
      objects(under(stateFolder, "objects")),
      oauth(options.oauthClients, issuer) {}

void Services::cutStreams() {
  database.forEachStream([](EventStream& stream) { stream.cut(); });
}

}  // namespace emulator
