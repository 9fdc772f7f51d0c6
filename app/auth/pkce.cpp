/*
 * Makes random Base64url tokens and the S256 code challenge of a verifier, both without "="
 * padding.
 */
#include "app/auth/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace quillet {

namespace {

QString base64UrlWithoutPadding(const QByteArray& bytes) {
  return QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

QString randomToken() {
  std::array<quint32, 8> words;
  // Eight 32-bit words make 32 bytes, which encode to 43 characters once the padding is dropped.
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return base64UrlWithoutPadding(
      QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words));
}

QString codeChallengeS256(const QString& verifier) {
  // toLatin1 keeps every byte of a verifier from randomToken, since Base64url text is ASCII only.
  return base64UrlWithoutPadding(
      QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

}  // namespace quillet
