#include "tools/cloud-emulator/emulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/cloud-emulator/auth_routes.h"
#include "tools/cloud-emulator/authorization_routes.h"
#include "tools/cloud-emulator/control_routes.h"
#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/database_routes.h"
#include "tools/cloud-emulator/http_reply.h"
#include "tools/cloud-emulator/state_files.h"
#include "tools/cloud-emulator/storage_routes.h"
#include "tools/cloud-emulator/tls_files.h"

namespace emulator {

namespace {

constexpr size_t kMaxRequestBytes = size_t(256) << 20;

// One thread per connection instead of cpp-httplib's fixed pool: every event
// stream holds its connection's thread for as long as it is open, and a
// fixed pool would let a few streams starve all other requests.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> task) override {
    {
      std::lock_guard lock(state_->mutex);
      ++state_->running;
    }
    // The thread keeps the shared state alive; the queue may be gone first.
    std::thread([state = state_, task = std::move(task)] {
      task();
      std::lock_guard lock(state->mutex);
      if (--state->running == 0) state->idle.notify_all();
    }).detach();
  }

  void shutdown() override {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->running == 0; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// cpp-httplib keeps an idle keep-alive connection (and its thread) until the
// connection's time-out, even after the server stopped; clients such as Qt
// keep theirs open, so a stop would take that long. Shutting the connected
// sockets of our port down wakes their threads at once.
void shutDownConnections(int port) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        local.ss_family != AF_INET ||
        ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port) != port ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
      continue;
    shutdown(fd, SHUT_RDWR);
  }
}

bool isLoopbackPeer(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

std::string loadSigningKey(const std::filesystem::path& folder) {
  std::filesystem::path file = folder / "signing-key";
  if (std::optional<std::string> key = readFile(file); key && key->size() >= 32) return *key;
  std::string key = randomToken(32);
  writeFileAtomically(file, key);
  return key;
}

}  // namespace

Emulator::Emulator(EmulatorOptions options) : options_(std::move(options)) {
  if (options_.dataDir.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cloud-emulator-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary state folder");
    stateFolder_ = pattern;
    temporaryState_ = true;
  } else {
    stateFolder_ = std::filesystem::absolute(options_.dataDir);
    std::filesystem::create_directories(stateFolder_);
  }
  services_ = std::make_unique<Services>(options_, stateFolder_, loadSigningKey(stateFolder_));

  if (options_.plainHttp) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    TlsFiles tls = ensureTlsFiles(stateFolder_);
    caFile_ = tls.caCertificate;
    auto secure =
        std::make_unique<httplib::SSLServer>(tls.serverCertificate.c_str(), tls.serverKey.c_str());
    if (!secure->is_valid()) throw std::runtime_error("the server certificate cannot be used");
    server_ = std::move(secure);
  }
  server_->new_task_queue = [] { return new ThreadPerConnection; };
  // Clients keep their connections: the benchmarks make thousands of small
  // requests in a row, and a new TLS handshake for every few would dominate.
  server_->set_keep_alive_max_count(100000);
  server_->set_keep_alive_timeout(30);
  server_->set_read_timeout(60);
  server_->set_write_timeout(60);
  // The real database takes one REST write of up to 256 MB (a client kit's
  // write only 16 MB), and a clip may come that large: a smaller limit here
  // would turn away writes the service accepts.
  server_->set_payload_max_length(kMaxRequestBytes);
  server_->set_tcp_nodelay(true);
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown failure";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        sendJson(res, 500, Json{{"error", "Internal emulator error: " + what}});
      });

  // The server listens on 127.0.0.1 only; the control calls check their peer
  // all the same, since they bypass every rule.
  server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/__emulator/", 0) != 0 || isLoopbackPeer(req.remote_addr))
      return httplib::Server::HandlerResponse::Unhandled;
    sendJson(res, 403, Json{{"error", "control calls are for loopback peers only"}});
    return httplib::Server::HandlerResponse::Handled;
  });
  auto guarded = [this](httplib::Server::Handler h) { return guard(std::move(h)); };
  addControlRoutes(*server_, *services_);
  addAuthorizationRoutes(*server_, *services_, guarded);
  addAuthRoutes(*server_, *services_, guarded);
  addStorageRoutes(*server_, *services_, guarded);
  addDatabaseRoutes(*server_, *services_, guarded);

  if (options_.port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
  } else {
    if (!server_->bind_to_port("127.0.0.1", options_.port))
      throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(options_.port));
    port_ = options_.port;
  }
}

Emulator::~Emulator() {
  server_.reset();
  services_.reset();
  if (temporaryState_) {
    std::error_code ignored;
    std::filesystem::remove_all(stateFolder_, ignored);
  }
}

httplib::Server::Handler Emulator::guard(httplib::Server::Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    services_->control.waitWhileStalled(req.method, req.path);
    if (std::optional<ScriptedReply> scripted =
            services_->control.takeReply(req.method, req.path)) {
      res.status = scripted->status;
      res.set_content(scripted->body, scripted->contentType);
      return;
    }
    // An event stream takes its fault itself: some show only after a frame.
    if (!wantsEventStream(req))
      if (std::optional<Fault> fault = services_->control.takeFault(req.method, req.path)) {
        sendFault(*fault, req, res);
        return;
      }
    handler(req, res);
  };
}

std::string Emulator::baseUrl() const {
  return std::string(options_.plainHttp ? "http" : "https") +
         "://127.0.0.1:" + std::to_string(port_);
}

std::filesystem::path Emulator::caFile() const {
  return caFile_;
}

void Emulator::run() {
  server_->listen_after_bind();
  services_->database.compact();
}

void Emulator::stop() {
  services_->cutStreams();
  services_->control.reset();
  server_->stop();
  shutDownConnections(port_);
}

}  // namespace emulator
