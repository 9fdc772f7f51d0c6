/*
 * Wraps OpenSSL's digests, HMAC, random generator and constant-time compare, and adds hand-written
 * Base64, base64url and hex codecs. Digest and HMAC results are raw binary bytes, which callers
 * pass to one of the encoders before they go on the wire. One encoder serves both Base64 forms: a
 * flag swaps '+' and '/' for '-' and '_' and drops the padding. Random tokens are RAND_bytes
 * output passed through the URL encoder.
 */
#include "tools/cloud-emulator/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace emulator {

namespace {

// The length comes from EVP_Digest, so one EVP_MAX_MD_SIZE buffer fits every algorithm: 20 bytes
// for SHA-1, 32 for SHA-256, 16 for MD5.
std::string digest(const EVP_MD* md, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1)
    throw std::runtime_error("digest failed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(std::string_view data, bool url) {
  std::string out;
  // Every 3 input bytes become 4 characters, rounded up, so 5 bytes reserve 8.
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
  auto put = [&](unsigned value) {
    char c = kBase64[value & 63];
    if (url && c == '+') c = '-';
    if (url && c == '/') c = '_';
    out.push_back(c);
  };
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes are packed into 24 bits; put keeps only the low 6 bits of each shift, so n >>
    // 18, >> 12, >> 6 and n give the four characters in order.
    unsigned n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    put(n >> 18), put(n >> 12), put(n >> 6), put(n);
  }
  size_t rest = data.size() - i;
  // One leftover byte needs two characters and two leftover bytes need three. Only standard Base64
  // pads to a multiple of 4, so "M" gives "TQ==" there and "TQ" in base64url.
  if (rest == 1) {
    unsigned n = at(i) << 16;
    put(n >> 18), put(n >> 12);
    if (!url) out += "==";
  } else if (rest == 2) {
    unsigned n = at(i) << 16 | at(i + 1) << 8;
    put(n >> 18), put(n >> 12), put(n >> 6);
    if (!url) out += "=";
  }
  return out;
}

}  // namespace

std::string sha1(std::string_view data) {
  return digest(EVP_sha1(), data);
}
std::string sha256(std::string_view data) {
  return digest(EVP_sha256(), data);
}
std::string md5(std::string_view data) {
  return digest(EVP_md5(), data);
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length))
    throw std::runtime_error("HMAC failed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

std::string base64Encode(std::string_view data) {
  return encode(data, false);
}
std::string base64UrlEncode(std::string_view data) {
  return encode(data, true);
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '-')
      value = 62;
    else if (c == '_')
      value = 63;
    else
      return std::nullopt;
    // Each character adds 6 bits and every full byte is taken from the top of the pending bits; at
    // most 13 bits are pending, so bits shifted out of buffer are never needed, and the few bits
    // left at the end are dropped.
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

std::string hexEncode(std::string_view data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (unsigned char c : data) {
    // High nibble first, lowercase: 0xA5 becomes "a5".
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string randomBytes(size_t count) {
  std::string out(count, '\0');
  // A zero count skips RAND_bytes and returns an empty string.
  if (count &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("no random bytes");
  return out;
}

std::string randomToken(size_t bytes) {
  // 32 bytes give a 43-character token, since base64url adds no padding.
  return base64UrlEncode(randomBytes(bytes));
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // Unequal lengths return false at once, so timing can reveal only whether the lengths match;
  // equal lengths are compared in full by CRYPTO_memcmp.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace emulator
