// What the control calls change in the emulator's behaviour (besides data):
// stalled replies, injected faults, scripted replies and database locations
// whose access the rules stop allowing. Thread-safe.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/cloud-emulator/data_tree.h"

namespace emulator {

enum class Fault {
  ServerError,       // 500 with an error body in the service's shape
  MalformedJson,     // 200 whose JSON body (or event frame) is cut short
  WrongContentType,  // 200 with an HTML page instead of the service's reply
  Cut,               // the connection drops in the middle of the reply
};

std::optional<Fault> faultNamed(const std::string& name);

// A reply a test scripts word for word, for the replies no fault makes (an
// empty body, an oversized one, any status).
struct ScriptedReply {
  int status = 200;
  std::string contentType;
  std::string body;
};

class Control {
 public:
  // Requests whose method matches (any when empty) and whose path starts with
  // `pathPrefix` wait before they are handled until releaseStalls().
  void addStall(std::string method, std::string pathPrefix);
  void releaseStalls();
  void waitWhileStalled(const std::string& method, const std::string& path);
  // How many requests wait in a stall now.
  int stalledRequests() const;

  // The next `count` matching requests get the fault instead of their reply.
  void addFault(std::string method, std::string pathPrefix, Fault fault, int count);
  std::optional<Fault> takeFault(const std::string& method, const std::string& path);

  // The next `count` matching requests get `reply` instead of theirs.
  void addReply(std::string method, std::string pathPrefix, ScriptedReply reply, int count);
  std::optional<ScriptedReply> takeReply(const std::string& method, const std::string& path);

  // From now on the rules deny every access at, above or below `path`.
  void deny(Path path);
  bool isDenied(const Path& path) const;

  // Back to normal: no stalls (waiting requests go on), faults, scripted
  // replies or denials.
  void reset();

 private:
  struct Match {
    std::string method;
    std::string pathPrefix;
    bool matches(const std::string& m, const std::string& path) const;
  };
  template <typename T>
  struct Injection {
    Match match;
    T what;
    int remaining;
  };
  template <typename T>
  static std::optional<T> take(std::vector<Injection<T>>& list, const std::string& method,
                               const std::string& path);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::vector<Match> stalls_;
  unsigned stallEpoch_ = 0;
  int stalled_ = 0;
  std::vector<Injection<Fault>> faults_;
  std::vector<Injection<ScriptedReply>> replies_;
  std::vector<Path> denied_;
};

}  // namespace emulator
