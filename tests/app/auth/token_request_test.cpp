// The token request against a host export that this test program provides
// itself, so that every result the host may give (a time-out after seconds, a
// length beyond the buffer) is at hand: what the export receives, how its
// results become responses or failures, where it runs, and a late result after
// the sign-in stopped waiting.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "app/auth/windows_google_sign_in.h"
#include "app/auth/windows_token_request.h"
#include "core/own_thread.h"
#include "core/wait.h"
#include "engine/embedding/host_exports.h"
#include "tests/app/auth/fake_browser.h"
#include "tests/support/temp_env.h"

namespace {

// What the test's export does; set by the test, run on the caller's thread.
struct ExportScript {
  std::mutex mutex;
  std::function<std::int32_t(const QByteArray& body, std::uint8_t* reply, std::uint32_t capacity,
                             std::uint32_t* length)>
      exchange;
  std::atomic<int> proxyCalls{0};
  std::atomic<Qt::HANDLE> lastThread{nullptr};
};
ExportScript script;

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t QuilletExchangeGoogleToken(
    const std::uint8_t* body, std::uint32_t bodyLength, std::uint8_t* reply, std::uint32_t capacity,
    std::uint32_t* replyLength) {
  script.lastThread = QThread::currentThreadId();
  *replyLength = 0;
  std::function<std::int32_t(const QByteArray&, std::uint8_t*, std::uint32_t, std::uint32_t*)>
      exchange;
  {
    std::lock_guard lock(script.mutex);
    exchange = script.exchange;
  }
  return exchange(QByteArray(reinterpret_cast<const char*>(body), bodyLength), reply, capacity,
                  replyLength);
}

extern "C" __attribute__((visibility("default"))) void QuilletConfigureFirebaseProxy() {
  script.lastThread = QThread::currentThreadId();
  ++script.proxyCalls;
}

namespace quillet {
namespace {

using Exchange = decltype(ExportScript::exchange);

void setExchange(Exchange exchange) {
  std::lock_guard lock(script.mutex);
  script.exchange = std::move(exchange);
}

// An export that answers `status` with `body`.
Exchange answer(std::int32_t status, QByteArray body) {
  return [status, body](const QByteArray&, std::uint8_t* reply, std::uint32_t capacity,
                        std::uint32_t* length) {
    const auto n = std::min<std::uint32_t>(capacity, std::uint32_t(body.size()));
    std::memcpy(reply, body.constData(), n);
    *length = n;
    return status;
  };
}

TEST(TokenRequest, TheExportGetsTheEncodedFormAndTheFullBufferOnAThreadOfItsOwn) {
  QByteArray received;
  std::uint32_t offered = 0;
  setExchange([&](const QByteArray& body, std::uint8_t* reply, std::uint32_t capacity,
                  std::uint32_t* length) {
    received = body;
    offered = capacity;
    std::memset(reply, 'r', capacity);  // the whole buffer is writable
    *length = 7;
    return 400;
  });
  const WindowsTokenResponse response = waitFor(postWindowsGoogleToken(
      {{"code", "4/a b"}, {"redirect_uri", "http://127.0.0.1:9/oauth/callback"}}));
  EXPECT_EQ(received, "code=4%2Fa+b&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Foauth%2Fcallback");
  EXPECT_EQ(offered, 65536u);
  EXPECT_EQ(response.statusCode, 400);
  EXPECT_EQ(response.body, "rrrrrrr");
  EXPECT_NE(script.lastThread.load(), QThread::currentThreadId());

  waitFor(configureWindowsFirebaseProxy());
  EXPECT_EQ(script.proxyCalls, 1);
  EXPECT_NE(script.lastThread.load(), QThread::currentThreadId());
}

TEST(TokenRequest, HostResultsBecomeResponsesOrFailures) {
  struct Case {
    std::int32_t result;
    const char* failure;  // the failure's text, or null for a response
  } cases[] = {
      {200, nullptr},
      {0, nullptr},
      {-12002, "Windows token request timed out"},
      {-12029, "Windows network error 12029"},
      {-122, "Windows network error 122"},
      {-1, "Windows network error 1"},
  };
  for (const Case& c : cases) {
    setExchange(answer(c.result, "{}"));
    try {
      const WindowsTokenResponse response = waitFor(postWindowsGoogleToken({}));
      EXPECT_EQ(c.failure, nullptr) << c.result;
      EXPECT_EQ(response.statusCode, c.result);
      EXPECT_EQ(response.body, "{}");
    } catch (const AppError& error) {
      ASSERT_NE(c.failure, nullptr) << c.result << ": " << error.message().toStdString();
      EXPECT_EQ(error.message(), c.failure);
      EXPECT_EQ(dynamic_cast<const WindowsTokenTimeout*>(&error) != nullptr, c.result == -12002);
    }
  }
}

TEST(TokenRequest, ALengthBeyondTheBufferReadsNoFurtherThanTheBuffer) {
  setExchange(
      [](const QByteArray&, std::uint8_t* reply, std::uint32_t capacity, std::uint32_t* length) {
        std::memset(reply, 'x', capacity);
        *length = capacity + 4096;
        return 200;
      });
  EXPECT_EQ(waitFor(postWindowsGoogleToken({})).body, QByteArray(65536, 'x'));
}

// A whole sign-in whose token request ends in the host's own failures; the
// browser is the test's (FakeBrowser), which brings a made-up code back.
class TokenFailureSignIn : public testing::Test {
 protected:
  test::TempHome home;
  test::SignInSettings settings{"https://accounts.example.com/o/oauth2/v2/auth",
                                "https://oauth2.example.com/token"};
  test::FakeBrowser browser;
};

TEST_F(TokenFailureSignIn, HostTimeOutIsTokenTimeoutOtherFailuresAreUnreachable) {
  struct Case {
    std::int32_t result;
    const char* code;
  } cases[] = {{-12002, "token_timeout"},
               {-12029, "unreachable"},
               {-122, "unreachable"},
               {-12175, "unreachable"}};
  for (const Case& c : cases) {
    setExchange(answer(c.result, {}));
    EXPECT_EQ(test::signInErrorCode(authenticateWindowsGoogle([] {})), c.code) << c.result;
  }
}

TEST_F(TokenFailureSignIn, ALateResultAfterTheLimitIsDropped) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<bool> returned{false};
  setExchange([&](const QByteArray&, std::uint8_t* reply, std::uint32_t, std::uint32_t* length) {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
    std::memcpy(reply, "{\"id_token\":\"late\"}", 19);
    *length = 19;
    returned = true;
    return 200;
  });
  int codeReceived = 0;
  Task<cloud::GoogleCredential> run = authenticateWindowsGoogle(
      [&] { ++codeReceived; }, {std::chrono::seconds(30), std::chrono::milliseconds(200)});
  EXPECT_EQ(test::signInErrorCode(std::move(run)), "token_timeout");
  EXPECT_EQ(codeReceived, 1);
  // The worker still waits in the export; its answer goes nowhere.
  EXPECT_FALSE(returned);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  EXPECT_TRUE(waitUntil([] { return ownThreadsRunning() == 0; }));
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace quillet
