#include "tools/cloud-emulator/database.h"

#include <algorithm>

#include "tools/cloud-emulator/clock.h"
#include "tools/cloud-emulator/database_journal.h"
#include "tools/cloud-emulator/json_util.h"

namespace emulator {

namespace {

Json valueOrNull(const Json* node) {
  return node ? *node : Json();
}

// The part of `path` below `prefix`, as an event's "path" ("/" for itself).
std::string relativePath(const Path& prefix, const Path& path) {
  return joinPath(Path(path.begin() + static_cast<std::ptrdiff_t>(prefix.size()), path.end()));
}

// The node at `path` inside `value`, a subtree whose own location is `at`.
Json descend(const Json& value, const Path& at, const Path& path) {
  const Json* node = &value;
  for (size_t i = at.size(); i < path.size(); ++i) {
    if (!node->is_object()) return Json();
    auto it = node->find(path[i]);
    if (it == node->end()) return Json();
    node = &*it;
  }
  return *node;
}

// Written piece by piece: wrapping `exported` in an object would copy the
// whole value (a large node's first put) once more before it is dumped.
std::string eventData(const std::string& path, const Json& exported) {
  return "{\"path\":" + dumpJson(Json(path)) + ",\"data\":" + dumpJson(exported) + "}";
}

}  // namespace

Database::Database(const std::filesystem::path& folder) {
  if (!folder.empty()) {
    journal_ = std::make_unique<DatabaseJournal>(folder);
    tree_.reset(journal_->load());
  }
}

Database::~Database() = default;

Database::Value Database::read(const Path& path) {
  Json exported;
  {
    std::lock_guard lock(mutex_);
    exported = exportValue(valueOrNull(tree_.find(path)));
  }
  std::string etag = etagOf(exported);
  return {std::move(exported), std::move(etag)};
}

Database::Outcome Database::set(const Path& path, Json stored, const std::string* ifMatch) {
  std::lock_guard lock(mutex_);
  if (ifMatch) {
    Json current = exportValue(valueOrNull(tree_.find(path)));
    std::string etag = etagOf(current);
    if (etag != *ifMatch) return {false, {std::move(current), std::move(etag)}};
  }
  std::vector<std::pair<Path, Json>> writes;
  writes.emplace_back(path, std::move(stored));
  apply(std::move(writes), nullptr);
  Json current = exportValue(valueOrNull(tree_.find(path)));
  std::string etag = etagOf(current);
  return {true, {std::move(current), std::move(etag)}};
}

Json Database::update(const Path& base, std::vector<PatchEntry> entries) {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<Path, Json>> writes;
  for (auto& entry : entries) {
    Path path = base;
    path.insert(path.end(), entry.relative.begin(), entry.relative.end());
    writes.emplace_back(std::move(path), std::move(entry.stored));
  }
  apply(writes, &base);
  Json echo = Json::object();
  for (size_t i = 0; i < entries.size(); ++i)
    echo[entries[i].key] = exportValue(valueOrNull(tree_.find(writes[i].first)));
  return echo;
}

std::string Database::push(const Path& path, Json stored) {
  std::lock_guard lock(mutex_);
  std::string key = pushIds_.next(nowMs());
  Path child = path;
  child.push_back(key);
  std::vector<std::pair<Path, Json>> writes;
  writes.emplace_back(std::move(child), std::move(stored));
  apply(std::move(writes), nullptr);
  return key;
}

void Database::apply(std::vector<std::pair<Path, Json>> writes, const Path* patchBase) {
  if (writes.empty()) return;
  std::vector<Written> written;
  written.reserve(writes.size());
  for (const auto& [path, value] : writes) written.push_back({path, valueOrNull(tree_.find(path))});
  for (const auto& [path, value] : writes) tree_.set(path, value);
  if (journal_) journal_->append(writes, tree_.root());
  notify(written, patchBase);
}

// For each stream at L, every written location P relates to L in one of two
// ways (the locations of one write are disjoint):
//  - P at or below L: the stream gets a "put" of P's new value, or, for a
//    PATCH whose location is at or below L and whose keys are plain children,
//    one "patch" frame like the request;
//  - P above L: the stream's whole value may have changed; it gets a "put" of
//    "/" when it did.
// Locations whose value did not change send nothing.
void Database::notify(const std::vector<Written>& written, const Path* patchBase) {
  if (streams_.empty()) return;
  std::vector<bool> changed(written.size());
  std::vector<std::string> data(written.size());  // exported new values, made once
  auto newValue = [&](size_t i) -> const std::string& {
    if (data[i].empty()) data[i] = dumpJson(exportValue(valueOrNull(tree_.find(written[i].path))));
    return data[i];
  };
  bool anyChanged = false;
  for (size_t i = 0; i < written.size(); ++i) {
    const Json* now = tree_.find(written[i].path);
    changed[i] = now ? *now != written[i].before : !written[i].before.is_null();
    anyChanged = anyChanged || changed[i];
  }
  if (!anyChanged) return;

  bool plainPatch = patchBase != nullptr;
  if (plainPatch)
    for (const auto& w : written) plainPatch = plainPatch && w.path.size() == patchBase->size() + 1;

  for (const auto& stream : streams_) {
    const Path& at = stream->path();
    if (plainPatch && isPrefix(at, *patchBase)) {
      std::string frame = "{\"path\":" + dumpJson(relativePath(at, *patchBase)) + ",\"data\":{";
      for (size_t i = 0; i < written.size(); ++i) {
        if (i) frame += ',';
        frame += dumpJson(written[i].path.back()) + ":" + newValue(i);
      }
      frame += "}}";
      stream->send("patch", frame);
      continue;
    }
    for (size_t i = 0; i < written.size(); ++i) {
      const Written& w = written[i];
      if (isPrefix(at, w.path)) {
        if (!changed[i]) continue;
        stream->send("put", "{\"path\":" + dumpJson(relativePath(at, w.path)) +
                                ",\"data\":" + newValue(i) + "}");
      } else if (isPrefix(w.path, at)) {
        Json before = descend(w.before, w.path, at);
        Json after = valueOrNull(tree_.find(at));
        if (before != after) stream->send("put", eventData("/", exportValue(after)));
      }
    }
  }
}

std::shared_ptr<EventStream> Database::listen(const Path& path, StreamReader reader,
                                              std::chrono::milliseconds keepAlive) {
  auto stream = std::make_shared<EventStream>(path, std::move(reader), keepAlive);
  std::lock_guard lock(mutex_);
  stream->send("put", eventData("/", exportValue(valueOrNull(tree_.find(path)))));
  streams_.push_back(stream);
  return stream;
}

void Database::forget(const std::shared_ptr<EventStream>& stream) {
  std::lock_guard lock(mutex_);
  streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

void Database::forEachStream(const std::function<void(EventStream&)>& visit) {
  std::lock_guard lock(mutex_);
  for (const auto& stream : streams_) visit(*stream);
}

void Database::reset() {
  std::lock_guard lock(mutex_);
  tree_.reset();
  if (journal_) journal_->compact(tree_.root());
}

void Database::compact() {
  std::lock_guard lock(mutex_);
  if (journal_) journal_->compact(tree_.root());
}

}  // namespace emulator
