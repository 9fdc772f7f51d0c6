/*
 * Formats millisecond timestamps as UTC RFC 3339 text.
 */
#include "tools/cloud-emulator/clock.h"

#include <cstdio>
#include <ctime>

namespace emulator {

std::string rfc3339(int64_t ms) {
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  // The milliseconds beyond whole seconds become the fraction, so 1500 gives
  // "1970-01-01T00:00:01.500Z".
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

}  // namespace emulator
