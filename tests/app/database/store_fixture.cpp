/*
 * Records what the stores hand to the sync entry, for tests to check. RecordingSync installs an
 * entry whose insert, update and remove callbacks append a Call with the kind, the clip and
 * whether the database was out of its write at that moment. Insert and update hand back tasks from
 * completers kept in unfinished_, which stay pending until the destructor puts the previous entry
 * back and completes them. textClip builds a non-favourite clip with the given fields, and
 * contents lists clip texts in order.
 */
#include "tests/app/database/store_fixture.h"

namespace quillet::test {

RecordingSync::RecordingSync(std::shared_ptr<Database> database) {
  auto record = [this, database](const QString& kind, const Clip& clip) {
    // afterCommit is read when the callback runs, so a call made while the store's write
    // transaction is still open records false.
    calls.push_back({kind, clip, !database->isWriting()});
  };
  // The real sync goes on after the store's write has ended; these do not
  // end before the test does, which the stores must not wait for.
  auto unfinished = [this] {
    unfinished_.emplace_back();
    return unfinished_.back().task();
  };
  previous_ = installSyncEntry({
      .insert =
          [record, unfinished](Clip clip) {
            record(QStringLiteral("insert"), clip);
            return unfinished();
          },
      .update =
          [record, unfinished](Clip clip) {
            record(QStringLiteral("update"), clip);
            return unfinished();
          },
      .remove = [record](Clip clip) { record(QStringLiteral("delete"), clip); },
  });
}

RecordingSync::~RecordingSync() {
  // The previous entry goes back before the pending tasks are completed.
  installSyncEntry(std::move(previous_));
  for (auto& completer : unfinished_) completer.complete();
}

QStringList RecordingSync::kinds() const {
  QStringList kinds;
  for (const Call& call : calls) kinds << call.kind;
  return kinds;
}

Clip textClip(const QString& content, qint64 timestamp, std::optional<qint64> priority,
              std::optional<qint64> state) {
  return Clip({.content = content,
               .favourite = false,
               .priority = priority,
               .state = state,
               .timestamp = timestamp});
}

QStringList contents(const QList<Clip>& clips) {
  QStringList texts;
  // A clip without content shows as "<null>", so it is still counted and stays in its place in the
  // list.
  for (const Clip& clip : clips) texts << clip.content().value_or(QStringLiteral("<null>"));
  return texts;
}

QStringList contents(const ClipList& clips) {
  return contents(clips.toList());
}

}  // namespace quillet::test
