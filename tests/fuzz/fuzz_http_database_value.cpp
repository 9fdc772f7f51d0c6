// Fuzz target: the emulator's reading of a database write, as any client
// could send it: the first line is the URL path, the rest the JSON body. A
// path and value it accepts must store and export without failing, keep only
// valid keys, and store again unchanged (the stored form is its own normal
// form).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/first_line.h"
#include "tools/cloud-emulator/data_tree.h"

namespace {

bool keysValid(const emulator::Json& value) {
  if (!value.is_object()) return !value.is_array() && !value.is_null();
  if (value.empty()) return false;  // stored objects are never empty
  for (const auto& [key, child] : value.items())
    if (!emulator::keyError(key).empty() || !keysValid(child)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [rawPath, body] = splitFirstLine(data, size);

  std::string error;
  std::optional<emulator::Path> path = emulator::parsePath(rawPath, &error);
  if (!path) return 0;
  for (const auto& key : *path)
    if (!emulator::keyError(key).empty()) std::abort();
  int depth = static_cast<int>(path->size());
  std::optional<emulator::Json> value =
      emulator::parseJsonLimited(body, emulator::kMaxDepth - depth, &error);
  if (!value) return 0;
  std::optional<emulator::Json> stored = emulator::normalizeValue(*value, depth, &error);
  if (!stored) return 0;
  if (!stored->is_null() && !keysValid(*stored)) std::abort();
  std::optional<emulator::Json> again = emulator::normalizeValue(*stored, depth, &error);
  if (!again || *again != *stored) std::abort();

  emulator::DataTree tree;
  tree.set(*path, *stored);
  const emulator::Json* found = tree.find(*path);
  if (stored->is_null() ? found != nullptr : (!found || *found != *stored)) std::abort();
  emulator::Json exported = emulator::exportValue(tree.root());
  emulator::etagOf(exported);
  return 0;
}
