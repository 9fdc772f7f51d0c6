#include "tools/cloud-emulator/push_id.h"

#include "tools/cloud-emulator/crypto.h"

namespace emulator {

namespace {
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
}

std::string PushIdGenerator::next(int64_t nowMs) {
  if (nowMs <= lastTime_) {
    // Same (or an earlier) millisecond: count the random part up by one, so
    // that the order of keys still follows the order of pushes.
    nowMs = lastTime_;
    int i = 11;
    while (i >= 0 && random_[i] == 63) random_[i--] = 0;
    if (i >= 0) {
      ++random_[i];
    } else {
      ++nowMs;
    }
  } else {
    std::string bytes = randomBytes(12);
    for (int i = 0; i < 12; ++i) random_[i] = static_cast<unsigned char>(bytes[i]) & 63;
  }
  lastTime_ = nowMs;
  std::string id(20, '-');
  int64_t time = nowMs;
  for (int i = 7; i >= 0; --i) {
    id[i] = kAlphabet[time % 64];
    time /= 64;
  }
  for (int i = 0; i < 12; ++i) id[8 + i] = kAlphabet[random_[i]];
  return id;
}

}  // namespace emulator
