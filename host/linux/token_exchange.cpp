#include "host/linux/token_exchange.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "host/common/winhttp_errors.h"
#include "host/linux/system_proxy.h"

namespace quillet::host {

namespace {

// The Windows host's WinHTTP time-outs: 5 s to resolve plus 10 s to connect;
// 10 s for every wait while sending or receiving. libcurl has no separate
// resolve time-out, so the two are one connect budget, and a wait is a stall:
// less than one byte in 10 seconds.
constexpr long kConnectTimeoutMs = 15000;
constexpr long kStallSeconds = 10;

struct ReplyBuffer {
  std::uint8_t* data;
  std::uint32_t capacity;
  std::uint32_t* length;
  bool full = false;
};

std::size_t writeReply(char* chunk, std::size_t size, std::size_t count, void* context) {
  auto* buffer = static_cast<ReplyBuffer*>(context);
  const std::size_t bytes = size * count;
  const std::size_t room = buffer->capacity - *buffer->length;
  const std::size_t taken = bytes < room ? bytes : room;
  if (taken != 0) std::memcpy(buffer->data + *buffer->length, chunk, taken);
  *buffer->length += std::uint32_t(taken);
  if (*buffer->length == buffer->capacity) {
    // Reading stops once the buffer is full, whether or not the body ends
    // there: the caller cannot tell a complete body from a cut one.
    buffer->full = true;
    return taken == bytes ? CURL_WRITEFUNC_ERROR : taken;
  }
  return bytes;
}

std::int32_t windowsError(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return kErrorWinHttpTimeout;
    case CURLE_OUT_OF_MEMORY:
      return kErrorNotEnoughMemory;
    case CURLE_URL_MALFORMAT:
      return kErrorWinHttpInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kErrorWinHttpUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kErrorWinHttpNameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kErrorWinHttpCannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return kErrorWinHttpConnectionError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return kErrorWinHttpInvalidServerResponse;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return kErrorWinHttpSecureFailure;
    default:
      return kErrorWinHttpInternalError;
  }
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::int32_t exchangeToken(const TokenEndpoint& endpoint, const std::uint8_t* body,
                           std::uint32_t bodyLength, std::uint8_t* reply, std::uint32_t capacity,
                           std::uint32_t* replyLength) {
  *replyLength = 0;
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return -kErrorNotEnoughMemory;
  CURL* handle = curl.get();
  // The form carries the authorization code and the client secret: it only
  // ever travels over TLS.
  if (curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
      curl_easy_setopt(handle, CURLOPT_URL, endpoint.url.c_str()) != CURLE_OK)
    return -kErrorWinHttpInvalidUrl;

  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
  if (!headers) return -kErrorNotEnoughMemory;

  ReplyBuffer buffer{reply, capacity, replyLength};
  static const char kEmpty[] = "";
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quillet");
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body ? reinterpret_cast<const char*>(body) : kEmpty);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeReply);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &buffer);
  if (!endpoint.extraCaFile.empty()) {
    // CAINFO replaces the bundle file; the system's folder stays trusted.
    curl_easy_setopt(handle, CURLOPT_CAINFO, endpoint.extraCaFile.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  const std::string proxies = systemProxyList(endpoint.url);
  if (!proxies.empty()) {
    const std::string first = proxies.substr(0, proxies.find(';'));
    curl_easy_setopt(handle, CURLOPT_PROXY, first.c_str());
  }

  const CURLcode result = curl_easy_perform(handle);
  // A full buffer is only news about a reply that came: with no room at all,
  // a complete reply fills it at once, while a failed exchange is that
  // failure.
  if (buffer.full || (result == CURLE_OK && *replyLength == capacity))
    return -kErrorInsufficientBuffer;
  if (result != CURLE_OK) return -windowsError(result);
  long status = 0;
  if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
    return -kErrorWinHttpInvalidServerResponse;
  return std::int32_t(status);
}

}  // namespace quillet::host
