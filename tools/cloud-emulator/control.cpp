/*
 * Keeps test-set behaviour behind one mutex. Stall rules block matching requests until a release.
 * Counted faults and scripted replies are consumed by matching requests in insertion order, and
 * denied database paths are listed. Releasing or resetting bumps an epoch that wakes every request
 * waiting in a stall.
 */
#include "tools/cloud-emulator/control.h"

#include <algorithm>

namespace emulator {

std::optional<Fault> faultNamed(const std::string& name) {
  if (name == "server-error") return Fault::ServerError;
  if (name == "malformed-json") return Fault::MalformedJson;
  if (name == "wrong-content-type") return Fault::WrongContentType;
  if (name == "cut") return Fault::Cut;
  return std::nullopt;
}

bool Control::Match::matches(const std::string& m, const std::string& path) const {
  // An empty method matches any method and an empty prefix any path. The prefix is compared as
  // plain text, so "/a" also matches "/ab".
  return (method.empty() || method == m) && path.compare(0, pathPrefix.size(), pathPrefix) == 0;
}

void Control::addStall(std::string method, std::string pathPrefix) {
  std::lock_guard lock(mutex_);
  stalls_.push_back({std::move(method), std::move(pathPrefix)});
}

void Control::releaseStalls() {
  std::lock_guard lock(mutex_);
  stalls_.clear();
  ++stallEpoch_;
  released_.notify_all();
}

void Control::waitWhileStalled(const std::string& method, const std::string& path) {
  std::unique_lock lock(mutex_);
  bool stalled = std::any_of(stalls_.begin(), stalls_.end(),
                             [&](const Match& m) { return m.matches(method, path); });
  if (!stalled) return;
  // Waiting on an epoch change rather than on an empty list lets a release free every request
  // already waiting, even if new stalls are added right after. Spurious wakeups simply go back to
  // waiting.
  unsigned epoch = stallEpoch_;
  ++stalled_;
  released_.wait(lock, [&] { return stallEpoch_ != epoch; });
  --stalled_;
}

int Control::stalledRequests() const {
  std::lock_guard lock(mutex_);
  return stalled_;
}

void Control::addFault(std::string method, std::string pathPrefix, Fault fault, int count) {
  std::lock_guard lock(mutex_);
  faults_.push_back({{std::move(method), std::move(pathPrefix)}, fault, count});
}

template <typename T>
std::optional<T> Control::take(std::vector<Injection<T>>& list, const std::string& method,
                               const std::string& path) {
  // The first matching entry in insertion order wins. Its value is copied before the entry is
  // erased once its count runs out.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->match.matches(method, path)) continue;
    T what = it->what;
    if (--it->remaining <= 0) list.erase(it);
    return what;
  }
  return std::nullopt;
}

std::optional<Fault> Control::takeFault(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  return take(faults_, method, path);
}

void Control::addReply(std::string method, std::string pathPrefix, ScriptedReply reply, int count) {
  std::lock_guard lock(mutex_);
  replies_.push_back({{std::move(method), std::move(pathPrefix)}, std::move(reply), count});
}

std::optional<ScriptedReply> Control::takeReply(const std::string& method,
                                                const std::string& path) {
  std::lock_guard lock(mutex_);
  return take(replies_, method, path);
}

void Control::deny(Path path) {
  std::lock_guard lock(mutex_);
  denied_.push_back(std::move(path));
}

bool Control::isDenied(const Path& path) const {
  std::lock_guard lock(mutex_);
  return std::any_of(denied_.begin(), denied_.end(), [&](const Path& denied) {
    // Denial works both ways: a denied path blocks its ancestors as well as its descendants.
    return isPrefix(denied, path) || isPrefix(path, denied);
  });
}

void Control::reset() {
  std::lock_guard lock(mutex_);
  stalls_.clear();
  // Reset also bumps the epoch, so requests waiting in a stall go on.
  ++stallEpoch_;
  released_.notify_all();
  faults_.clear();
  replies_.clear();
  denied_.clear();
}

}  // namespace emulator
