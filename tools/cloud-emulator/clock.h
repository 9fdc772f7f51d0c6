// Wall-clock time as the services put it on the wire.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace emulator {

inline int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// RFC 3339 in UTC with milliseconds: "2026-12-14T15:20:04.123Z".
std::string rfc3339(int64_t ms);

}  // namespace emulator
