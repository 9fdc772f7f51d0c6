#include "host/linux/quit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace quillet::host {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's two ends; -1 while no QuitSignals lives. Only the handler reads
// writeEnd outside the event loop, and it is set before the handlers are
// installed and cleared after they are gone.
int readEnd = -1;
volatile sig_atomic_t writeEnd = -1;

void setAction(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

void onSignal(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe drops the byte: a quit is pending then anyway.
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
  // The quit may wait for the app's last work; a second signal is the
  // sender's word that it should not, so it gets its default action
  // (sigaction is safe here).
  setAction(SIG_DFL);
  errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd = ends[0];
  writeEnd = ends[1];
  notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readPending);
  setAction(&onSignal);
}

QuitSignals::~QuitSignals() {
  if (notifier_ == nullptr) return;
  setAction(SIG_DFL);
  delete notifier_;
  ::close(readEnd);
  ::close(writeEnd);
  readEnd = -1;
  writeEnd = -1;
}

void QuitSignals::readPending() {
  unsigned char byte = 0;
  while (::read(readEnd, &byte, 1) == 1) Q_EMIT received(byte);
}

}  // namespace quillet::host
