#include "app/database/sync_entry.h"

#include <utility>

#include "app/database/sync_helper.h"

namespace quillet {

namespace {
SyncEntry& installed() {
  static SyncEntry entry{SyncHelper::insert, SyncHelper::update, SyncHelper::remove};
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
