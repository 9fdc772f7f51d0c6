// The realtime database: the value tree behind one lock, kept on disk, and the
// event streams that listen to it.
//
// Every write is applied, journaled and turned into the frames of the
// affected streams under the one lock, so each stream sees the writes in the
// order they were made and a stream that starts listening misses none: its
// first frame (the whole value) is taken under the same lock as its
// registration.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/cloud-emulator/data_tree.h"
#include "tools/cloud-emulator/event_stream.h"
#include "tools/cloud-emulator/push_id.h"

namespace emulator {

class DatabaseJournal;

class Database {
 public:
  // Keeps the data in `folder` when it is not empty, else in memory only.
  explicit Database(const std::filesystem::path& folder);
  ~Database();

  struct Value {
    Json value;  // exported form
    std::string etag;
  };
  Value read(const Path& path);

  // Replaces the value at `path` (null removes it) unless `ifMatch` is given
  // and differs from the location's ETag. Yields whether it was written and
  // the location's value and ETag afterwards.
  struct Outcome {
    bool written = false;
    Value current;
  };
  Outcome set(const Path& path, Json stored, const std::string* ifMatch = nullptr);

  // One location of a PATCH: the key as the client wrote it ("a" or "a/b"),
  // its path below the PATCH's location and the stored value.
  struct PatchEntry {
    std::string key;
    Path relative;
    Json stored;
  };
  // Writes several locations at once. The caller has checked that no path is
  // a prefix of another. Yields the exported values written, by key.
  Json update(const Path& base, std::vector<PatchEntry> entries);

  // Adds a child under a new push key; yields the key.
  std::string push(const Path& path, Json stored);

  // Registers a stream at `path`; its first frame holds the whole value.
  std::shared_ptr<EventStream> listen(const Path& path, StreamReader reader,
                                      std::chrono::milliseconds keepAlive);
  void forget(const std::shared_ptr<EventStream>& stream);
  // Calls `end` for every open stream; it may finish or cut it.
  void forEachStream(const std::function<void(EventStream&)>& visit);

  // Removes all data and writes the empty snapshot.
  void reset();
  // Writes a snapshot (at a clean shutdown).
  void compact();

 private:
  struct Written {
    Path path;
    Json before;  // stored value before the write (null when none)
  };
  // Applies the writes and queues the frames; `patchBase` is set for a PATCH.
  void apply(std::vector<std::pair<Path, Json>> writes, const Path* patchBase);
  void notify(const std::vector<Written>& written, const Path* patchBase);

  std::mutex mutex_;
  DataTree tree_;
  std::unique_ptr<DatabaseJournal> journal_;
  PushIdGenerator pushIds_;
  std::vector<std::shared_ptr<EventStream>> streams_;
};

}  // namespace emulator
