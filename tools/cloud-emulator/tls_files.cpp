#include "tools/cloud-emulator/tls_files.h"

#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

namespace emulator {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("could not make the test certificates: ") + what);
}

Key makeKey() {
  Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "certificate extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

bool hasFullWidthSignature(const X509* certificate, EVP_PKEY* signerKey) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, certificate);
  const unsigned char* der = ASN1_STRING_get0_data(signature);
  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> parsed(
      d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature)), &ECDSA_SIG_free);
  check(parsed != nullptr, "signature encoding");
  const int width = (EVP_PKEY_get_bits(signerKey) + 7) / 8;
  return BN_num_bytes(ECDSA_SIG_get0_r(parsed.get())) == width &&
         BN_num_bytes(ECDSA_SIG_get0_s(parsed.get())) == width;
}

// A certificate for `key` named `commonName`, issued by `issuer` (itself when
// null) and signed with `issuerKey`.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer,
                            EVP_PKEY* issuerKey, long serial) {
  Certificate certificate(X509_new(), &X509_free);
  check(certificate != nullptr, "certificate");
  X509* cert = certificate.get();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from a day ago, so that a clock a little behind does not reject it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -24L * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 825L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Quillet cloud emulator"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509* signer = issuer ? issuer : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(signer));
  addExtension(cert, signer, NID_subject_key_identifier, "hash");
  if (issuer) {
    addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
  } else {
    addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Wine's certificate verifier turns an ECDSA signature into the fixed-width
  // r and s of the curve without padding a shorter integer, so it rejects
  // about one signature in 128 (r or s below 2^248). Signing again draws a
  // new nonce; a signature of full width is valid for every client.
  do {
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signature");
  } while (!hasFullWidthSignature(cert, issuerKey));
  return certificate;
}

template <typename Write>
void writePem(const std::filesystem::path& path, Write write) {
  // Owner-only from the start: the server key must never be readable by others.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  check(file != nullptr, "cannot write a file in the state folder");
  bool ok = write(file);
  ok = std::fclose(file) == 0 && ok;
  check(ok, "PEM output");
}

}  // namespace

TlsFiles ensureTlsFiles(const std::filesystem::path& folder) {
  TlsFiles files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  if (std::filesystem::exists(files.caCertificate) &&
      std::filesystem::exists(files.serverCertificate) && std::filesystem::exists(files.serverKey))
    return files;

  Key caKey = makeKey();
  Certificate ca =
      makeCertificate(caKey.get(), "Quillet cloud emulator test CA", nullptr, caKey.get(), 1);
  Key serverKey = makeKey();
  // A fresh serial per generation: clients that cached an earlier server
  // certificate of another state folder do not confuse the two.
  long serial = static_cast<long>(std::time(nullptr));
  Certificate server = makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), serial);

  // The CA key is not kept: nothing needs to sign with it again.
  writePem(files.serverKey, [&](FILE* f) {
    return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  writePem(files.serverCertificate, [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
  writePem(files.caCertificate, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; });
  return files;
}

}  // namespace emulator
