// Keys for POST ("push") writes: 20 characters, a time part and a random part
// written in an alphabet whose byte order is its value order, so that keys of
// later pushes sort after earlier ones, as the service's keys do.
#pragma once

#include <cstdint>
#include <string>

namespace emulator {

class PushIdGenerator {
 public:
  // Not thread-safe; the database calls it under its lock.
  std::string next(int64_t nowMs);

 private:
  int64_t lastTime_ = -1;
  unsigned char random_[12] = {};
};

}  // namespace emulator
