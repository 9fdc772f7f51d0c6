// The token export's HTTP exchange against an HTTPS server on the loopback
// interface.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/linux/system_proxy.h"
#include "host/linux/token_exchange.h"
#include "tests/support/temp_env.h"
#include "tools/cloud-emulator/tls_files.h"

namespace quillet::host {
namespace {

// windowBits 31 (15 plus 16) makes zlib write a gzip header and trailer; out, sized from
// deflateBound, takes the whole result in one Z_FINISH call and is then cut to total_out.
std::string gzip(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = uInt(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A loopback port that nobody listens on: bound, never listened on, closed.
int unusedPort() {
  // With sin_port left 0, bind asks the kernel for any free port, which getsockname reads back.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// An HTTPS token endpoint whose answer each test chooses; it records what it
// received.
class TokenServerTest : public testing::Test {
 protected:
  // Made once per suite and held by raw pointers, so the TLS files outlive every test's server;
  // the server's key and certificate and the client's CA all come from them.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    tls_ = new emulator::TlsFiles(emulator::ensureTlsFiles(dir_->path().toStdString()));
  }
  static void TearDownTestSuite() {
    delete tls_;
    delete dir_;
  }

  void SetUp() override {
    server_ = std::make_unique<httplib::SSLServer>(tls_->serverCertificate.c_str(),
                                                   tls_->serverKey.c_str());
    // The request is recorded under mutex_ before respond_ runs, so received() and requests() see
    // it even while a handler stalls.
    server_->Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_ = request;
        ++requests_;
      }
      // Called after the lock is released, since the stalling handler takes mutex_ itself to wait.
      respond_(request, response);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // listen_after_bind serves until stop(), so it gets its own thread; SetUp spins until the
    // server runs so that no test connects too early.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }

  void TearDown() override {
    // Released first so that a handler still stalled returns at once, not after its 60 second
    // limit.
    releaseStall();
    server_->stop();
    thread_.join();
  }

  TokenEndpoint endpoint() const {
    return {"https://127.0.0.1:" + std::to_string(port_) + "/token", tls_->caCertificate.string()};
  }

  struct Outcome {
    std::int32_t result;
    std::string body;
  };
  Outcome exchange(const std::string& form, std::uint32_t capacity, const TokenEndpoint& target) {
    // Sixteen guard bytes of 0xEE past the capacity show any overrun; length starts at 12345 so
    // that a call that never sets it shows up, either above the small capacities or as a body of
    // 0xEE bytes.
    std::vector<std::uint8_t> buffer(capacity + 16, 0xEE);
    std::uint32_t length = 12345;
    const std::int32_t result =
        exchangeToken(target, reinterpret_cast<const std::uint8_t*>(form.data()),
                      std::uint32_t(form.size()), buffer.data(), capacity, &length);
    EXPECT_LE(length, capacity);
    // Nothing past the capacity is touched.
    for (std::size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE);
    return {result, std::string(buffer.begin(), buffer.begin() + length)};
  }
  Outcome exchange(const std::string& form, std::uint32_t capacity) {
    return exchange(form, capacity, endpoint());
  }

  void answer(int status, std::string body, std::string contentType = "application/json") {
    // body and contentType are captured by copy, so the answer outlives this call's arguments.
    respond_ = [=](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, contentType.c_str());
    };
  }

  void releaseStall() {
    std::lock_guard<std::mutex> lock(mutex_);
    stallReleased_ = true;
    stallChanged_.notify_all();
  }

  httplib::Request received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  int requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline emulator::TlsFiles* tls_ = nullptr;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  // Each test sets it before calling exchange; the handler calls it for every /token POST, on the
  // server thread.
  std::function<void(const httplib::Request&, httplib::Response&)> respond_;
  std::mutex mutex_;
  std::condition_variable stallChanged_;
  bool stallReleased_ = false;
  httplib::Request received_;
  int requests_ = 0;
};

TEST_F(TokenServerTest, PostsTheFormAndReturnsStatusAndBody) {
  answer(200, R"({"id_token":"abc"})");
  const std::string form =
      "code=4%2F0Ab&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1";
  const Outcome outcome = exchange(form, 65536);
  EXPECT_EQ(outcome.result, 200);
  EXPECT_EQ(outcome.body, R"({"id_token":"abc"})");

  const httplib::Request request = received();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/token");
  EXPECT_EQ(request.body, form);
  EXPECT_EQ(request.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.get_header_value("User-Agent"), "Quillet");
  EXPECT_NE(request.get_header_value("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(TokenServerTest, ErrorStatusesAreResultsToo) {
  for (const int status : {400, 401, 500}) {
    answer(status, R"({"error":"invalid_grant"})");
    const Outcome outcome = exchange("code=x", 1024);
    EXPECT_EQ(outcome.result, status);
    EXPECT_EQ(outcome.body, R"({"error":"invalid_grant"})");
  }
}

// A body one byte short of the capacity succeeds; exactly the capacity or more gives -122 with the
// buffer full. So 4095 bytes give 200 and all 4095 bytes; 4096 give -122 and 4096 bytes; 40960
// give -122 and the first 4096.
TEST_F(TokenServerTest, ReplyReachingTheCapacityIsInsufficientBuffer) {
  const std::uint32_t capacity = 4096;
  struct Case {
    std::size_t bodySize;
    std::int32_t result;
    std::size_t length;
  } cases[] = {
      {capacity - 1, 200, capacity - 1},
      {capacity, -122, capacity},
      {capacity + 1, -122, capacity},
      {10 * capacity, -122, capacity},
  };
  for (const Case& c : cases) {
    std::string body(c.bodySize, 'x');
    // A repeating a to z pattern, so a body cut short or shifted by a byte does not compare equal.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);
    answer(200, body, "application/octet-stream");
    const Outcome outcome = exchange("code=x", capacity);
    EXPECT_EQ(outcome.result, c.result) << c.bodySize;
    EXPECT_EQ(outcome.body, body.substr(0, c.length)) << c.bodySize;
  }
}

// With no room at all the request still reaches the server once, and the result is -122 although
// the reply body is empty.
TEST_F(TokenServerTest, CapacityZeroStillSendsTheRequest) {
  answer(200, "", "application/json");
  const Outcome outcome = exchange("code=x", 0);
  EXPECT_EQ(outcome.result, -122);
  EXPECT_EQ(outcome.body, "");
  EXPECT_EQ(requests(), 1);
}

TEST_F(TokenServerTest, EmptyFormIsSentAsAnEmptyBody) {
  answer(200, "{}");
  EXPECT_EQ(exchange("", 1024).result, 200);
  EXPECT_EQ(received().body, "");
  // A Content-Length of 0 shows that the empty form still went out as a body.
  EXPECT_EQ(received().get_header_value("Content-Length"), "0");
}

TEST_F(TokenServerTest, CompressedReplyIsDecompressed) {
  const std::string json = R"({"id_token":")" + std::string(3000, 'z') + "\"}";
  // json is captured by reference, which holds because exchange finishes before the test returns;
  // the client must undo the gzip encoding to get json back.
  respond_ = [&](const httplib::Request&, httplib::Response& response) {
    response.status = 200;
    response.set_header("Content-Encoding", "gzip");
    response.set_content(gzip(json), "application/octet-stream");
  };
  const Outcome outcome = exchange("code=x", 65536);
  EXPECT_EQ(outcome.result, 200);
  EXPECT_EQ(outcome.body, json);
}

TEST_F(TokenServerTest, StalledReplyTimesOut) {
  // The handler waits up to 60 seconds for releaseStall(), so exchangeToken must give up first and
  // report -12002 with no body; TearDown then lets the handler go.
  respond_ = [this](const httplib::Request&, httplib::Response& response) {
    std::unique_lock<std::mutex> lock(mutex_);
    stallChanged_.wait_for(lock, std::chrono::seconds(60), [this] { return stallReleased_; });
    response.set_content("{}", "application/json");
  };
  const Outcome outcome = exchange("code=x", 1024);
  EXPECT_EQ(outcome.result, -12002);
  EXPECT_EQ(outcome.body, "");
}

TEST_F(TokenServerTest, TransportFailuresAreNegative) {
  answer(200, "{}");
  // The untrusted case reaches the live server with no CA file, so only the certificate check can
  // fail it; plain http reaches the HTTPS port without TLS.
  const int freePort = unusedPort();
  const std::string base = "https://127.0.0.1:";
  struct Case {
    const char* name;
    TokenEndpoint target;
    std::int32_t result;
  } cases[] = {
      {"nobody listening",
       {base + std::to_string(freePort) + "/token", tls_->caCertificate.string()},
       -12029},
      {"untrusted certificate", {base + std::to_string(port_) + "/token", ""}, -12175},
      {"plain http", {"http://127.0.0.1:" + std::to_string(port_) + "/token", ""}, -12006},
      {"not a URL", {"", ""}, -12005},
  };
  // Without room for a reply the failure is still the failure, not -122.
  for (const std::uint32_t capacity : {1024u, 0u})
    for (const Case& c : cases) {
      const Outcome outcome = exchange("code=x", capacity, c.target);
      EXPECT_EQ(outcome.result, c.result) << c.name << ", capacity " << capacity;
      EXPECT_EQ(outcome.body, "") << c.name;
    }
  // No case, not even those that reach the live port, gets a request through to the handler.
  EXPECT_EQ(requests(), 0);
}

// ---------------------------------------------------------------- proxy

TEST(SystemProxy, EnvironmentNamesAProxyAlready) {
  const char* names[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "Https_Proxy"};
  for (const char* name : names) {
    // The four standard names are cleared on each pass, so only name can name a proxy when
    // configureHttpsProxyFor runs.
    test::ScopedEnv clearUpper("HTTPS_PROXY", std::nullopt),
        clearLower("https_proxy", std::nullopt), clearAll("ALL_PROXY", std::nullopt),
        clearAllLower("all_proxy", std::nullopt);
    // http_proxy is set so that a proxy would be found without name; HTTPS_PROXY left untouched
    // shows that name stopped this, the mixed-case Https_Proxy included.
    test::ScopedEnv http("http_proxy", QByteArray("http://10.0.0.1:8080"));
    test::ScopedEnv present(name, QByteArray(""));  // empty still counts
    configureHttpsProxyFor("https://identitytoolkit.example/v1/accounts:signInWithIdp");
    if (std::string(name) == "HTTPS_PROXY")
      EXPECT_EQ(qgetenv("HTTPS_PROXY"), "") << "the user's empty value stays";
    else
      EXPECT_FALSE(qEnvironmentVariableIsSet("HTTPS_PROXY")) << name;
  }
}

TEST(SystemProxy, SystemProxyBecomesHttpsProxy) {
  test::ScopedEnv clearUpper("HTTPS_PROXY", std::nullopt), clearLower("https_proxy", std::nullopt),
      clearAll("ALL_PROXY", std::nullopt), clearAllLower("all_proxy", std::nullopt),
      noProxy("no_proxy", std::nullopt);
  {
    test::ScopedEnv http("http_proxy", QByteArray("http://10.0.0.1:8080"));
    EXPECT_EQ(systemProxyList("https://identitytoolkit.example/v1"), "http://10.0.0.1:8080");
    configureHttpsProxyFor("https://identitytoolkit.example/v1/accounts:signInWithIdp");
    EXPECT_EQ(qgetenv("HTTPS_PROXY"), "http://10.0.0.1:8080");
    // Set once, it stays: a later call asks nothing and changes nothing.
    qputenv("http_proxy", "http://10.9.9.9:1");
    configureHttpsProxyFor("https://identitytoolkit.example/v1/accounts:signInWithIdp");
    EXPECT_EQ(qgetenv("HTTPS_PROXY"), "http://10.0.0.1:8080");
  }
  // Set by the call above outside any ScopedEnv, it must be cleared before the next block expects
  // no proxy; clearUpper restores the first value at the end.
  qunsetenv("HTTPS_PROXY");
  {
    test::ScopedEnv http("http_proxy", std::nullopt);
    EXPECT_EQ(systemProxyList("https://identitytoolkit.example/v1"), "");
    configureHttpsProxyFor("https://identitytoolkit.example/v1/accounts:signInWithIdp");
    EXPECT_FALSE(qEnvironmentVariableIsSet("HTTPS_PROXY"));
  }
}

}  // namespace
}  // namespace quillet::host
