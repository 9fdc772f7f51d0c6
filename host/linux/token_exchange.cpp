#include "host/linux/token_exchange.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

#include "host/common/winhttp_errors.h"
#include "host/linux/lazy_library.h"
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

// libcurl's functions, from the library opened at the first exchange.
struct Curl {
  decltype(curl_global_init)* globalInit;
  decltype(curl_easy_init)* easyInit;
  decltype(curl_easy_setopt)* easySetopt;
  decltype(curl_easy_perform)* easyPerform;
  decltype(curl_easy_getinfo)* easyGetinfo;
  decltype(curl_easy_cleanup)* easyCleanup;
  decltype(curl_slist_append)* slistAppend;
  decltype(curl_slist_free_all)* slistFreeAll;
};

// nullptr when libcurl or one of its functions is missing.
const Curl* curl() {
  static const Curl* const loaded = []() -> const Curl* {
    static LazyLibrary library("libcurl.so.4");
    static const Curl functions{
        library.function<decltype(curl_global_init)>("curl_global_init"),
        library.function<decltype(curl_easy_init)>("curl_easy_init"),
        library.function<decltype(curl_easy_setopt)>("curl_easy_setopt"),
        library.function<decltype(curl_easy_perform)>("curl_easy_perform"),
        library.function<decltype(curl_easy_getinfo)>("curl_easy_getinfo"),
        library.function<decltype(curl_easy_cleanup)>("curl_easy_cleanup"),
        library.function<decltype(curl_slist_append)>("curl_slist_append"),
        library.function<decltype(curl_slist_free_all)>("curl_slist_free_all")};
    const bool complete = functions.globalInit && functions.easyInit && functions.easySetopt &&
                          functions.easyPerform && functions.easyGetinfo && functions.easyCleanup &&
                          functions.slistAppend && functions.slistFreeAll;
    if (!complete) return nullptr;
    functions.globalInit(CURL_GLOBAL_DEFAULT);
    return &functions;
  }();
  return loaded;
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl()->easyCleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl()->slistFreeAll(list); }
};

}  // namespace

std::int32_t exchangeToken(const TokenEndpoint& endpoint, const std::uint8_t* body,
                           std::uint32_t bodyLength, std::uint8_t* reply, std::uint32_t capacity,
                           std::uint32_t* replyLength) {
  *replyLength = 0;
  const Curl* api = curl();
  if (api == nullptr) return -kErrorWinHttpInternalError;
  std::unique_ptr<CURL, CurlDeleter> easy(api->easyInit());
  if (!easy) return -kErrorNotEnoughMemory;
  CURL* handle = easy.get();
  // The form carries the authorization code and the client secret: it only
  // ever travels over TLS.
  if (api->easySetopt(handle, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
      api->easySetopt(handle, CURLOPT_URL, endpoint.url.c_str()) != CURLE_OK)
    return -kErrorWinHttpInvalidUrl;

  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      api->slistAppend(nullptr, "Content-Type: application/x-www-form-urlencoded"));
  if (!headers) return -kErrorNotEnoughMemory;

  ReplyBuffer buffer{reply, capacity, replyLength};
  static const char kEmpty[] = "";
  api->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
  api->easySetopt(handle, CURLOPT_USERAGENT, "Quillet");
  api->easySetopt(handle, CURLOPT_POST, 1L);
  api->easySetopt(handle, CURLOPT_POSTFIELDS, body ? reinterpret_cast<const char*>(body) : kEmpty);
  api->easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength));
  api->easySetopt(handle, CURLOPT_HTTPHEADER, headers.get());
  api->easySetopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  api->easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  api->easySetopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api->easySetopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  api->easySetopt(handle, CURLOPT_WRITEFUNCTION, writeReply);
  api->easySetopt(handle, CURLOPT_WRITEDATA, &buffer);
  if (!endpoint.extraCaFile.empty()) {
    // CAINFO replaces the bundle file; the system's folder stays trusted.
    api->easySetopt(handle, CURLOPT_CAINFO, endpoint.extraCaFile.c_str());
    api->easySetopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  const std::string proxies = systemProxyList(endpoint.url);
  if (!proxies.empty()) {
    const std::string first = proxies.substr(0, proxies.find(';'));
    api->easySetopt(handle, CURLOPT_PROXY, first.c_str());
  }

  const CURLcode result = api->easyPerform(handle);
  // A full buffer is only news about a reply that came: with no room at all,
  // a complete reply fills it at once, while a failed exchange is that
  // failure.
  if (buffer.full || (result == CURLE_OK && *replyLength == capacity))
    return -kErrorInsufficientBuffer;
  if (result != CURLE_OK) return -windowsError(result);
  long status = 0;
  if (api->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
    return -kErrorWinHttpInvalidServerResponse;
  return std::int32_t(status);
}

}  // namespace quillet::host
