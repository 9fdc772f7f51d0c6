// A throw-away certificate authority and server certificate for HTTPS test
// servers on the loopback interface.
#pragma once

#include <string>

namespace quillet::test {

struct TestTls {
  std::string caFile;    // PEM of the authority, to trust
  std::string certFile;  // PEM of the server certificate for 127.0.0.1 and localhost
  std::string keyFile;   // PEM of its private key
};

// Writes the three files into dir (which must exist). Throws on failure.
TestTls makeTestTls(const std::string& dir);

}  // namespace quillet::test
