#include "host/windows/token_exchange.h"

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include "host/common/winhttp_errors.h"

namespace quillet::host {

// The numbers the app knows are the system's.
static_assert(kErrorNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(kErrorInvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(kErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER);
static_assert(kErrorWinHttpTimeout == ERROR_WINHTTP_TIMEOUT);
static_assert(kErrorWinHttpInternalError == ERROR_WINHTTP_INTERNAL_ERROR);
static_assert(kErrorWinHttpInvalidUrl == ERROR_WINHTTP_INVALID_URL);
static_assert(kErrorWinHttpUnrecognizedScheme == ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
static_assert(kErrorWinHttpNameNotResolved == ERROR_WINHTTP_NAME_NOT_RESOLVED);
static_assert(kErrorWinHttpCannotConnect == ERROR_WINHTTP_CANNOT_CONNECT);
static_assert(kErrorWinHttpConnectionError == ERROR_WINHTTP_CONNECTION_ERROR);
static_assert(kErrorWinHttpInvalidServerResponse == ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
static_assert(kErrorWinHttpSecureFailure == ERROR_WINHTTP_SECURE_FAILURE);

namespace {

// Closes a WinHTTP handle on every path.
class Handle {
 public:
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  ~Handle() {
    if (handle_) WinHttpCloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

std::int32_t lastError() {
  const DWORD error = GetLastError();
  // Wine's WinHTTP passes a socket's time-out on as it is; WinHTTP reports
  // it as its own, which is the code the app knows.
  if (error == WSAETIMEDOUT) return -kErrorWinHttpTimeout;
  return -static_cast<std::int32_t>(error);
}

// Some WinHTTP implementations (Wine's) know no decompression option. The
// request then asks for an uncompressed body, and a server that compresses
// all the same is not taken at its word: the app must not get compressed
// bytes as the body.
bool replyIsCompressed(HINTERNET request) {
  wchar_t encoding[64] = {};
  DWORD size = sizeof encoding;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX,
                           encoding, &size, WINHTTP_NO_HEADER_INDEX))
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;  // a long one is no "identity"
  return encoding[0] != L'\0' && lstrcmpiW(encoding, L"identity") != 0;
}

}  // namespace

std::int32_t exchangeToken(const std::wstring& url, const std::uint8_t* body,
                           std::uint32_t bodyLength, std::uint8_t* reply, std::uint32_t capacity,
                           std::uint32_t* replyLength) {
  *replyLength = 0;

  // The form carries the authorization code and the client secret: it only
  // ever travels over TLS.
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = DWORD(-1);
  parts.dwUrlPathLength = DWORD(-1);
  parts.dwExtraInfoLength = DWORD(-1);
  if (!WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &parts) || parts.dwHostNameLength == 0)
    return -kErrorWinHttpInvalidUrl;
  if (parts.nScheme != INTERNET_SCHEME_HTTPS) return -kErrorWinHttpUnrecognizedScheme;
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  Handle session(WinHttpOpen(L"Quillet", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return lastError();
  if (!WinHttpSetTimeouts(session.get(), 5000, 10000, 10000, 10000)) return lastError();
  // The wait for the reply's headers is a wait for data too; left alone it
  // has a limit of its own (90 s on Windows, none on Wine).
  DWORD responseTimeout = 10000;
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                        sizeof responseTimeout))
    return lastError();
  Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return lastError();
  Handle request(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    WINHTTP_FLAG_SECURE));
  if (!request) return lastError();
  DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
  bool decompressing = true;
  if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DECOMPRESSION, &decompression,
                        sizeof decompression)) {
    if (GetLastError() != ERROR_WINHTTP_INVALID_OPTION) return lastError();
    decompressing = false;
  }

  std::wstring headers = L"Content-Type: application/x-www-form-urlencoded";
  if (!decompressing) headers += L"\r\nAccept-Encoding: identity";
  if (!WinHttpSendRequest(request.get(), headers.c_str(), DWORD(headers.size()),
                          const_cast<std::uint8_t*>(body), bodyLength, bodyLength, 0))
    return lastError();
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return lastError();
  DWORD status = 0;
  DWORD statusSize = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize,
                           WINHTTP_NO_HEADER_INDEX))
    return lastError();
  if (!decompressing && replyIsCompressed(request.get()))
    return -kErrorWinHttpInvalidServerResponse;

  while (*replyLength < capacity) {
    DWORD read = 0;
    if (!WinHttpReadData(request.get(), reply + *replyLength, capacity - *replyLength, &read))
      return lastError();
    if (read == 0) return static_cast<std::int32_t>(status);
    *replyLength += read;
  }
  // Full: whether or not the body ends here, the caller cannot tell.
  return -kErrorInsufficientBuffer;
}

}  // namespace quillet::host
