// The message codec on a large message: encoding and decoding a map that
// holds a 20 MB byte array (what "writeImage" and "readImage" carry), beside
// the reference of copying 20 MB twice into fresh buffers, which is the least
// any encode-then-decode must do.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>

#include "bench/support/figure.h"
#include "engine/codec/standard_codec.h"

using namespace quillet::codec;

namespace {

constexpr std::size_t kPayloadSize = 20u * 1000u * 1000u;
constexpr int kRounds = 15;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  // Keep freed blocks in the heap, so that neither side pays for fresh pages
  // (the kernel's page faults would otherwise dominate both figures and
  // depend on the order of the allocations, not on the work compared).
  mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);

  Bytes payload(kPayloadSize);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 131);
  const Value message(Map{{Value("png"), Value(payload)}, {Value("dib"), Value(Bytes{1, 2})}});

  std::vector<double> codec, reference;
  for (int round = -1; round < kRounds; ++round) {  // round -1 warms the heap up
    {
      const auto start = std::chrono::steady_clock::now();
      Bytes encoded = encodeMessage(message);
      Value decoded = decodeMessage(encoded);
      if (round >= 0) codec.push_back(millisecondsSince(start));
      benchmark::DoNotOptimize(decoded);
      if (decoded.find("png")->getIf<Bytes>()->size() != kPayloadSize) return 2;
    }
    {
      const auto start = std::chrono::steady_clock::now();
      Bytes first(payload.begin(), payload.end());
      benchmark::DoNotOptimize(first);  // else the compiler copies payload to second at once
      Bytes second(first.begin(), first.end());
      if (round >= 0) reference.push_back(millisecondsSince(start));
      benchmark::DoNotOptimize(second);
    }
  }
  const bool ok = quillet::bench::reportRatio(
      QStringLiteral("codec encode and decode of a map holding a 20 MB byte array, median"),
      quillet::bench::median(codec), quillet::bench::median(reference), QStringLiteral("ms"), 3);
  return ok ? 0 : 1;
}
