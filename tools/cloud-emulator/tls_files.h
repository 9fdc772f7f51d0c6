// The emulator's test certificates. Nothing secret is part of the source: at
// its first start in a state folder the emulator makes a self-signed
// certificate authority and a server certificate for 127.0.0.1, ::1 and
// localhost signed by it; later starts on the same folder reuse them, so a
// client that trusts the CA file keeps trusting the server after a restart.
#pragma once

#include <filesystem>

namespace emulator {

struct TlsFiles {
  std::filesystem::path caCertificate;  // PEM; what clients add to their trusted authorities
  std::filesystem::path serverCertificate;
  std::filesystem::path serverKey;
};

// Creates the files in `folder` unless all three exist; throws
// std::runtime_error when OpenSSL or the file system fails.
TlsFiles ensureTlsFiles(const std::filesystem::path& folder);

}  // namespace emulator
