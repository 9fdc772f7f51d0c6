/*
 * Measures how long the Qt event loop is held. A precise 1 ms timer keeps the longest interval
 * between its own firings. Once 100 ms or more have passed since the last line, it prints that
 * maximum with the current monotonic time and starts a new interval.
 */
#include "engine/loop_trace.h"

#include <QObject>
#include <QTimerEvent>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace quillet::engine {

namespace {

constexpr int kBeatMs = 1;
constexpr long long kLineEveryNs = 100'000'000;

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

class LoopTrace : public QObject {
 public:
  explicit LoopTrace(QObject* owner) : QObject(owner), lastBeat_(monotonicNs()) {
    lineStart_ = lastBeat_;
    startTimer(kBeatMs, Qt::PreciseTimer);
  }

 protected:
  void timerEvent(QTimerEvent*) override {
    const long long now = monotonicNs();
    longestGap_ = std::max(longestGap_, now - lastBeat_);
    lastBeat_ = now;
    // Beats inside the 100 ms window only raise the maximum, so a 40 ms stall at 60 ms shows in
    // the line written at or after 100 ms.
    if (now - lineStart_ < kLineEveryNs) return;
    std::fprintf(stderr, "event-loop %lld longest-gap=%lld\n", now, longestGap_);
    std::fflush(stderr);
    lineStart_ = now;
    longestGap_ = 0;
  }

 private:
  long long lastBeat_;
  long long lineStart_;
  long long longestGap_ = 0;
};

}  // namespace

void startEventLoopTraceIfAsked(QObject* owner) {
  // The heartbeat is owned by owner through Qt's parent-child tree, so no pointer to it is kept.
  if (qEnvironmentVariableIsSet("QUILLET_TRACE_EVENT_LOOP")) new LoopTrace(owner);
}

}  // namespace quillet::engine
