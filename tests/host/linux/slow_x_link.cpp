/*
 * Relays X11 traffic between a TCP listener on the loopback interface and the local X server's
 * Unix socket, holding each read back by a fixed delay before passing it on. The constructor finds
 * the server's socket from $DISPLAY, binds the first free port in the tried range and starts a
 * thread running run(); the destructor wakes that thread through the pipe and joins it. run() is
 * one poll loop in which each accepted client gets its own server connection, and each direction
 * queues timed chunks with take() and writes them out once due with give().
 */
#include "tests/host/linux/slow_x_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>

#include <algorithm>
#include <deque>
#include <list>
#include <vector>

namespace quillet::test {

namespace {

using Clock = std::chrono::steady_clock;

// Display numbers tried for the link: port 6000 + number.
constexpr int kFirstDisplay = 140;
// Ports 6140 to 6199; the first that binds and listens is used.
constexpr int kLastDisplay = 199;

// The bytes of one read, due on the other side at a time.
struct Chunk {
  Clock::time_point due;
  QByteArray bytes;
};

// One direction of a connection.
struct Direction {
  // from is read and to is written; the other direction of the same connection has the two
  // swapped.
  int from = -1;
  int to = -1;
  std::deque<Chunk> queue;
  bool closed = false;  // from has ended
};

struct Connection {
  Direction up;    // client to server
  Direction down;  // server to client
  bool done = false;
};

// -1 when the path does not fit sun_path with its terminating zero, or when the connect fails.
int connectToServer(const QString& path) {
  const QByteArray name = path.toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::size_t(name.size()) >= sizeof address.sun_path) return -1;
  std::copy(name.begin(), name.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads what has come into the queue, due after delay; false at the end.
bool take(Direction& direction, std::chrono::milliseconds delay) {
  char buffer[65536];
  const ssize_t got = recv(direction.from, buffer, sizeof buffer, 0);
  // Zero (the peer closed) or a hard error ends the direction; a read that would block or was
  // interrupted keeps it open with nothing queued.
  if (got <= 0) return got < 0 && (errno == EAGAIN || errno == EINTR);
  // With a 100 ms delay, bytes read at time t leave on the other side no sooner than t + 100 ms.
  direction.queue.push_back({Clock::now() + delay, QByteArray(buffer, int(got))});
  return true;
}

// Writes what is due, as far as the other side takes it; false when it went.
bool give(Direction& direction) {
  // Due times grow along the queue, so stopping at the first chunk not yet due keeps the byte
  // order.
  while (!direction.queue.empty() && direction.queue.front().due <= Clock::now()) {
    QByteArray& bytes = direction.queue.front().bytes;
    const ssize_t written =
        send(direction.to, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
    // A full socket keeps the rest queued for a later pass; any other error ends the direction.
    if (written < 0) return errno == EAGAIN || errno == EINTR;
    bytes.remove(0, int(written));
    if (!bytes.isEmpty()) return true;
    direction.queue.pop_front();
  }
  return true;
}

}  // namespace

SlowXLink::SlowXLink(std::chrono::milliseconds delay) : delay_(delay) {
  // The server of ":N" or ":N.S" listens at /tmp/.X11-unix/XN.
  const QString display = qEnvironmentVariable("DISPLAY");
  if (!display.startsWith(':')) return;
  serverPath_ = "/tmp/.X11-unix/X" + display.mid(1).section('.', 0, 0);
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  for (int number = kFirstDisplay; number <= kLastDisplay && display_.isEmpty(); ++number) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(6000 + number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener_, 16) == 0)
      display_ = QStringLiteral("127.0.0.1:%1").arg(number);
  }
  // Without the wake pipe the thread could not be stopped, so display() is left empty.
  if (display_.isEmpty() || pipe2(wake_, O_CLOEXEC) != 0) {
    display_.clear();
    return;
  }
  thread_ = std::thread([this] { run(); });
}

SlowXLink::~SlowXLink() {
  if (thread_.joinable()) {
    const char end = 0;
    [[maybe_unused]] const auto written = ::write(wake_[1], &end, 1);
    thread_.join();
  }
  for (const int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

void SlowXLink::run() {
  std::list<Connection> connections;
  for (;;) {
    // Rebuilt each pass: slots 0 and 1 are the wake pipe and the listener, then each direction's
    // read slot and write slot in turn.
    std::vector<pollfd> descriptors{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    std::vector<Direction*> directions;
    Clock::time_point next = Clock::time_point::max();
    for (Connection& connection : connections)
      for (Direction* direction : {&connection.up, &connection.down}) {
        bool due = false;
        if (!direction->queue.empty()) {
          due = direction->queue.front().due <= Clock::now();
          if (!due) next = std::min(next, direction->queue.front().due);
        }
        // A side that has ended is no longer asked (poll skips -1).
        descriptors.push_back({direction->closed ? -1 : direction->from, POLLIN, 0});
        // Write readiness is asked for only when a chunk is due; otherwise poll would return at
        // once on an idle, writable socket.
        descriptors.push_back({due ? direction->to : -1, POLLOUT, 0});
        directions.push_back(direction);
      }
    // -1 waits with no limit when nothing is pending; ceil keeps poll from waking just before the
    // due time.
    int timeout = -1;
    if (next != Clock::time_point::max())
      timeout = int(std::max<long>(
          0, std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
    if (poll(descriptors.data(), descriptors.size(), timeout) < 0 && errno != EINTR) return;
    if (descriptors[0].revents) return;

    if (descriptors[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      const int server = client >= 0 ? connectToServer(serverPath_) : -1;
      if (server >= 0) {
        // The client is already non-blocking from accept4; Nagle is turned off so small requests
        // are not held back beyond the link's own delay.
        fcntl(server, F_SETFL, O_NONBLOCK);
        const int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection& connection = connections.emplace_back();
        connection.up = {.from = client, .to = server};
        connection.down = {.from = server, .to = client};
      } else if (client >= 0) {
        close(client);
      }
    }
    for (std::size_t i = 0; i < directions.size(); ++i) {
      Direction& direction = *directions[i];
      const short readable = descriptors[2 + 2 * i].revents;
      if (readable & (POLLIN | POLLHUP | POLLERR)) direction.closed = !take(direction, delay_);
      // give() runs on every pass, so chunks that fell due during the wait go out without another
      // poll.
      if (!give(direction)) direction.closed = true;
    }
    // A connection ends once either side has gone and what it sent is through.
    for (Connection& connection : connections) {
      const bool upEnded = connection.up.closed && connection.up.queue.empty();
      const bool downEnded = connection.down.closed && connection.down.queue.empty();
      if (upEnded || downEnded) {
        // up.from and up.to are the client and server sockets, the same two that down uses, so
        // these two closes cover both directions.
        close(connection.up.from);
        close(connection.up.to);
        connection.done = true;
      }
    }
    connections.remove_if([](const Connection& connection) { return connection.done; });
  }
}

}  // namespace quillet::test
