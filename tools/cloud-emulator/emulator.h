// The emulator process: its state folder, certificates, services and the
// HTTP(S) server on 127.0.0.1 that routes requests to them.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tools/cloud-emulator/emulator_options.h"
#include "tools/cloud-emulator/services.h"

namespace emulator {

class Emulator {
 public:
  // Prepares the state folder (keys, certificates, stored data) and binds the
  // port; throws std::runtime_error when any of it fails.
  explicit Emulator(EmulatorOptions options);
  ~Emulator();

  std::string baseUrl() const;
  // The CA certificate clients must trust; empty with plain HTTP.
  std::filesystem::path caFile() const;

  // Serves until stop().
  void run();
  // Callable from any thread: ends streams and stalls, stops the server.
  void stop();

 private:
  httplib::Server::Handler guard(httplib::Server::Handler handler);

  EmulatorOptions options_;
  std::filesystem::path stateFolder_;
  bool temporaryState_ = false;
  std::filesystem::path caFile_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace emulator
