// ClipReop: the clip store every screen and cloud observer goes through. It
// forwards each operation to its ClipDao, the SQL behind it (clip_dao.h says
// what each one writes and hands to the cloud). Stores hold no state of their
// own besides the database, so any number of them may exist at once.
// "ClipReop" is spelled so on purpose: it is the store's established public
// name.
#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "app/database/clip_dao.h"
#include "app/database/clip_list.h"
#include "app/database/database.h"
#include "app/model/clip.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

class ClipReop {
 public:
  explicit ClipReop(std::shared_ptr<Database> database)
      : database_(database), clipDao_(std::move(database)) {}

  const std::shared_ptr<Database>& database() const { return database_; }
  ClipDao& clipDao() { return clipDao_; }

  Task<void> insert(Clip clip, ClipInsertOptions options = {}) {
    return clipDao_.insert(std::move(clip), std::move(options));
  }
  Task<void> update(Clip clip, ClipUpdateOptions options = {}) {
    return clipDao_.update(std::move(clip), std::move(options));
  }
  Task<void> remove(Clip clip, ClipDeleteOptions options = {}) {
    return clipDao_.remove(std::move(clip), std::move(options));
  }
  Task<void> dropToRecycle(Clip clip) { return clipDao_.dropToRecycle(std::move(clip)); }
  Task<void> clear() { return clipDao_.clear(); }
  Task<void> replace(Clip oldClip, Clip newClip) {
    return clipDao_.replace(std::move(oldClip), std::move(newClip));
  }
  Task<std::optional<Clip>> getByContent(QString text) {
    return clipDao_.getByContent(std::move(text));
  }
  Task<std::optional<Clip>> getByContent(Clip clip) {
    return clipDao_.getByContent(std::move(clip));
  }
  Stream<ClipList> clipsStream() { return clipDao_.clipsStream(); }
  Stream<ClipList> clipsStreamNewestFirst(qsizetype count) {
    return clipDao_.clipsStreamNewestFirst(count);
  }

 private:
  std::shared_ptr<Database> database_;
  ClipDao clipDao_;
};

}  // namespace quillet
