/*
 * Generates a fresh RSA certificate authority and a server certificate it signs, and writes both
 * certificates and the server's private key as PEM files. makeCert builds either kind: self-signed
 * with CA constraints when no issuer is given, or issuer-signed with loopback names and serverAuth
 * otherwise. Keys and certificates are held in unique_ptrs with their OpenSSL free functions, so a
 * failing step reported by check as std::runtime_error frees everything already made. The
 * authority must be built first, since the server certificate needs it as issuer and its key to
 * sign.
 */
#include "tests/host/test_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quillet::test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Every failing step becomes one runtime_error prefixed "test TLS: ", so callers see a single kind
// of failure.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test TLS: ") + what);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The issuer is set so that extensions which refer to the issuer can be resolved; for a
  // self-signed certificate issuer and subject are the same object.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "extension");
  // X509_add_ext adds a copy, so the extension made here is freed right after.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

Cert makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
              bool authority) {
  Cert cert(X509_new(), X509_free);
  // Version value 2 means X.509 v3, which the extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago to a week ahead, so a clock running slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (authority) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // The server is named by both the loopback address and localhost, so a client that checks the
    // host name accepts either.
    addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

template <typename Write>
void writePem(const std::string& path, Write write) {
  FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "open file");
  const bool ok = write(file);
  // The file is closed before the result is checked, so a failed write does not keep it open.
  std::fclose(file);
  check(ok, "write PEM");
}

}  // namespace

TestTls makeTestTls(const std::string& dir) {
  // EVP_RSA_gen gives null on failure, which the next check turns into an exception.
  Key caKey(EVP_RSA_gen(2048), EVP_PKEY_free);
  Key serverKey(EVP_RSA_gen(2048), EVP_PKEY_free);
  check(caKey && serverKey, "generate keys");
  Cert ca = makeCert(caKey.get(), "Quillet test authority", nullptr, nullptr, 1, true);
  // Serials 1 and 2 keep the two certificates distinct under the same issuer name.
  Cert server = makeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), 2, false);

  TestTls tls{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
  // Each PEM_write call returns 1 on success.
  writePem(tls.caFile, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; });
  writePem(tls.certFile, [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
  writePem(tls.keyFile, [&](FILE* f) {
    return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  return tls;
}

}  // namespace quillet::test
