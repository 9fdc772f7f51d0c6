// Keeps the database across restarts in the state folder: a snapshot
// (database.json) and a journal of the writes made since (database.journal,
// one JSON line per write). A write costs one appended line instead of a new
// snapshot, which keeps long series of small writes fast; the journal is
// folded into a new snapshot once it outgrows it, and at a clean shutdown.
// A line cut short by a crash is ignored at the next start.
#pragma once

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "tools/cloud-emulator/data_tree.h"

namespace emulator {

class DatabaseJournal {
 public:
  explicit DatabaseJournal(std::filesystem::path folder);
  ~DatabaseJournal();
  DatabaseJournal(const DatabaseJournal&) = delete;
  DatabaseJournal& operator=(const DatabaseJournal&) = delete;

  // The stored tree: the snapshot with the journal's writes applied.
  Json load();
  // Records one write (all its locations at once) of stored values.
  void append(const std::vector<std::pair<Path, Json>>& write, const Json& root);
  // Writes a snapshot of `root` and empties the journal.
  void compact(const Json& root);

 private:
  void openJournal(bool truncate);

  std::filesystem::path snapshot_;
  std::filesystem::path journal_;
  std::FILE* file_ = nullptr;
  size_t journalBytes_ = 0;
  size_t snapshotBytes_ = 0;
};

}  // namespace emulator
