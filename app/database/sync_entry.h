// SyncEntry: where local clip writes are handed to the cloud sync.
//
// The clip store hands every local insert and update (through the
// AppDatabase hooks) and every local delete to the three functions of the
// installed entry: SyncHelper's insert, update and delete. The store starts
// them and does not wait for them; what they do and whether they fail never
// reaches the store.
//
// The entry belongs to the store, not to the sync above it: until the start-up
// installs SyncHelper's (SyncHelper::entry(), app/sync), it is empty and
// every change stays local. Tests install their own to see the calls.
#pragma once

#include <functional>

#include "app/model/clip.h"
#include "core/task.h"

namespace quillet {

struct SyncEntry {
  std::function<Task<void>(Clip)> insert;  // SyncHelper.insert
  std::function<Task<void>(Clip)> update;  // SyncHelper.update
  std::function<void(Clip)> remove;        // SyncHelper.delete; returns at once
};

// The installed entry. Used on the event loop only.
const SyncEntry& syncEntry();

// Installs `entry` and gives back the one it replaces.
SyncEntry installSyncEntry(SyncEntry entry);

}  // namespace quillet
