#include "app/auth/windows_token_request.h"

#include <QJsonDocument>

#include <vector>

#include "app/auth/host_exports.h"
#include "core/own_thread.h"

namespace quillet {

namespace {

constexpr std::int32_t kWinHttpTimeout = -12002;

}  // namespace

WindowsTokenResponse postToken(const QByteArray& formText) {
  const auto exchange = hostExport<ExchangeGoogleTokenFunction>(kExchangeGoogleTokenExport);
  // Buffers of the call's own, freed on every path; the host writes no more
  // than the capacity it is given.
  std::vector<std::uint8_t> body(formText.begin(), formText.end());
  std::vector<std::uint8_t> reply(kTokenReplyCapacity);
  std::uint32_t replyLength = 0;
  const std::int32_t result = exchange(body.data(), std::uint32_t(body.size()), reply.data(),
                                       kTokenReplyCapacity, &replyLength);
  if (result == kWinHttpTimeout) throw WindowsTokenTimeout();
  if (result < 0) throw WindowsNetworkError(-std::int64_t(result));
  const std::uint32_t length = std::min(replyLength, kTokenReplyCapacity);
  return {result, QByteArray(reinterpret_cast<const char*>(reply.data()), qsizetype(length))};
}

Task<WindowsTokenResponse> postWindowsGoogleToken(FormFields form) {
  const QByteArray formText = encodeForm(form);
  co_return co_await runOnOwnThread([formText] { return postToken(formText); });
}

std::optional<QJsonObject> decodeTokenResponse(const QByteArray& body) {
  // One character a byte: the reply names no character set the app could
  // trust, and the token reply is ASCII.
  const QByteArray text = QString::fromLatin1(body).toUtf8();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

}  // namespace quillet
