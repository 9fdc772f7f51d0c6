#include "tools/cloud-emulator/tls_files.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Certificate readCertificate(const std::filesystem::path& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {nullptr, &X509_free};
  Certificate certificate(PEM_read_X509(file, nullptr, nullptr, nullptr), &X509_free);
  std::fclose(file);
  return certificate;
}

// The byte widths of the signature's r and s.
std::pair<int, int> signatureWidths(const X509* certificate) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, certificate);
  const unsigned char* der = ASN1_STRING_get0_data(signature);
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> parsed(
      d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature)), &ECDSA_SIG_free);
  if (!parsed) return {0, 0};
  return {BN_num_bytes(ECDSA_SIG_get0_r(parsed.get())),
          BN_num_bytes(ECDSA_SIG_get0_s(parsed.get()))};
}

// About one fresh pair in 64 would hold a short r or s if signed only once:
// clients whose verifier expects the curve's full width (Wine's) then refuse
// the server. Enough pairs that such a one is all but certain to turn up.
TEST(EmulatorTlsFiles, SignaturesHaveTheCurvesFullWidthAndVerify) {
  const auto base =
      std::filesystem::temp_directory_path() / ("quillet-tls-files-" + std::to_string(::getpid()));
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{base};
  for (int round = 0; round < 200; ++round) {
    const auto folder = base / std::to_string(round);
    std::filesystem::create_directories(folder);
    const auto files = emulator::ensureTlsFiles(folder);
    Certificate ca = readCertificate(files.caCertificate);
    Certificate server = readCertificate(files.serverCertificate);
    ASSERT_TRUE(ca && server);
    EXPECT_EQ(signatureWidths(ca.get()), std::make_pair(32, 32)) << round;
    EXPECT_EQ(signatureWidths(server.get()), std::make_pair(32, 32)) << round;
    EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
    EXPECT_EQ(X509_verify(ca.get(), caKey), 1) << round;
    EXPECT_EQ(X509_verify(server.get(), caKey), 1) << round;
    if (HasFailure()) return;
  }
}

}  // namespace
