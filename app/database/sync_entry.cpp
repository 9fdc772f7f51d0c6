/*
 * Holds the installed entry in a function-local static, built empty on first use; installing swaps
 * it and returns the previous one.
 */
#include "app/database/sync_entry.h"

#include <utility>

namespace quillet {

namespace {
SyncEntry& installed() {
  static SyncEntry entry;
  return entry;
}
}  // namespace

const SyncEntry& syncEntry() {
  return installed();
}

SyncEntry installSyncEntry(SyncEntry entry) {
  return std::exchange(installed(), std::move(entry));
}

}  // namespace quillet
