/*
 * Gives a clip list stream that serves a quick read of the first rows until the whole list's first
 * value arrives. One shared Listening holds the handler, the reader, both subscriptions, the flags
 * and a read counter. A read of the first rows starts on listen and again after each commit to
 * Clip while the whole list is still to come. A read that finishes after the whole list has come,
 * after cancel, or after a newer read began is dropped. From the whole list's first value on,
 * commits are no longer watched and every value passes straight through.
 */
#include "app/database/newest_first_clip_list.h"

#include <utility>

namespace quillet {

namespace {

struct Listening {
  Stream<ClipList>::DataHandler onData;
  std::function<Task<ClipList>()> readFirstRows;
  Subscription whole;
  Subscription commits;
  bool active = true;
  bool wholeCame = false;
  quint64 reads = 0;  // the last read of the first rows is the one that counts
};

Task<void> readFirstRows(std::shared_ptr<Listening> listening) {
  // Numbering lets overlapping reads be told apart: if read 2 starts while read 1 is running and
  // read 1 ends last, then 1 != 2 and read 1's older rows are dropped.
  const quint64 read = ++listening->reads;
  std::optional<ClipList> rows;
  try {
    rows.emplace(co_await listening->readFirstRows());
  } catch (...) {
    co_return;  // the whole list tells what is wrong
  }
  if (listening->active && !listening->wholeCame && read == listening->reads)
    listening->onData(*rows);
}

}  // namespace

Stream<ClipList> newestFirstClipList(std::shared_ptr<Database> database, Stream<ClipList> whole,
                                     std::function<Task<ClipList>()> readFirstRows) {
  return Stream<ClipList>([database = std::move(database), whole = std::move(whole),
                           read = std::move(readFirstRows)](auto onData, auto onError) {
    auto listening = std::make_shared<Listening>();
    listening->onData = std::move(onData);
    listening->readFirstRows = read;
    // The callbacks hold only weak pointers, so the Subscription returned below is what keeps
    // Listening alive.
    std::weak_ptr<Listening> weak = listening;
    listening->commits = database->onTablesChanged({QStringLiteral("Clip")}, [weak] {
      if (auto listening = weak.lock(); listening && !listening->wholeCame)
        detach(quillet::readFirstRows(listening));
    });
    listening->whole = whole.listen(
        [weak](const ClipList& list) {
          auto listening = weak.lock();
          if (!listening || !listening->active) return;
          if (!listening->wholeCame) {
            listening->wholeCame = true;
            listening->commits.cancel();
          }
          listening->onData(list);
        },
        std::move(onError));
    detach(quillet::readFirstRows(listening));
    return Subscription([listening] {
      listening->active = false;
      listening->commits.cancel();
      listening->whole.cancel();
    });
  });
}

}  // namespace quillet
