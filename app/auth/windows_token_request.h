// The token request of the desktop sign-in, made through the host's export
// QuilletExchangeGoogleToken on a thread started for the call, and the
// reading of its reply.
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <optional>

#include "app/auth/form_encoding.h"
#include "core/errors.h"
#include "core/task.h"

namespace quillet {

// The reply buffer the app hands the export.
inline constexpr std::uint32_t kTokenReplyCapacity = 65536;

struct WindowsTokenResponse {
  int statusCode = 0;
  QByteArray body;
};

// The host reported a time-out (-12002).
class WindowsTokenTimeout : public AppError {
 public:
  WindowsTokenTimeout() : AppError(QStringLiteral("Windows token request timed out")) {}
  QString kind() const override { return QStringLiteral("TimeoutException"); }
};

// The host reported any other failure (-r): "Windows network error r".
class WindowsNetworkError : public AppError {
 public:
  explicit WindowsNetworkError(std::int64_t errorNumber)
      : AppError(QStringLiteral("Windows network error %1").arg(errorNumber)),
        errorNumber_(errorNumber) {}
  QString kind() const override { return QStringLiteral("SocketException"); }
  std::int64_t errorNumber() const { return errorNumber_; }

 private:
  std::int64_t errorNumber_;
};

// Posts the form (encoded in its order) through the host's export, on a thread
// of its own, and yields the reply's status and body. Fails with
// WindowsTokenTimeout, WindowsNetworkError, or MissingHostExport when the
// program has no such export.
Task<WindowsTokenResponse> postWindowsGoogleToken(FormFields form);

// What the worker runs: finds the export, calls it with the form's bytes and
// a reply buffer of kTokenReplyCapacity, and turns its result into the
// response or the failures above. Blocks; any thread.
WindowsTokenResponse postToken(const QByteArray& formText);

// The reply body read as Latin-1 text and parsed as JSON: the object when the
// top level is one, nothing otherwise (including text that is no JSON).
std::optional<QJsonObject> decodeTokenResponse(const QByteArray& body);

}  // namespace quillet
