#include "app/database/live_clip_list.h"

#include <unordered_map>
#include <utility>

#include "core/awaitables.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillet {

namespace {

// Reading the whole list leaves megabytes of freed temporaries (the rows
// before they were put in order) in the middle of the reader thread's malloc
// arena, where glibc keeps them for good: hand the free pages back.
void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

const QString kClipTable = QStringLiteral("Clip");

// The live list of each open database that someone listens to. Used on the
// event loop only. A LiveClipList holds its database, so no other database
// can take the address of one in this table.
std::unordered_map<const Database*, std::weak_ptr<LiveClipList>>& liveLists() {
  static auto* lists = new std::unordered_map<const Database*, std::weak_ptr<LiveClipList>>;
  return *lists;
}

}  // namespace

Stream<ClipList> LiveClipList::stream(std::shared_ptr<Database> database, FullQuery fullQuery) {
  return Stream<ClipList>([database = std::move(database), fullQuery = std::move(fullQuery)](
                              auto onData, auto onError) {
    auto& lists = liveLists();
    std::shared_ptr<LiveClipList> live = lists[database.get()].lock();
    if (!live) {
      live = std::make_shared<LiveClipList>(database, fullQuery);
      lists[database.get()] = live;
      live->start();
    }
    return live->listen(std::move(onData), std::move(onError));
  });
}

void LiveClipList::committed(const Database& database, ClipListDelta delta) {
  const auto found = liveLists().find(&database);
  if (found == liveLists().end()) return;
  auto live = found->second.lock();
  // While the full query runs, the commit makes it run again instead.
  if (live && live->valid_ && !live->reading_ && delta.rowsChanged)
    live->staged_.push_back(std::move(delta));
}

LiveClipList::LiveClipList(std::shared_ptr<Database> database, FullQuery fullQuery)
    : database_(std::move(database)), fullQuery_(std::move(fullQuery)) {}

LiveClipList::~LiveClipList() {
  auto& lists = liveLists();
  const auto found = lists.find(database_.get());
  if (found != lists.end() && found->second.expired()) lists.erase(found);
  // Freeing 100,000 clips takes a while: not on the event loop.
  if (current_.size() > 1000) startInThreadPool([list = std::move(current_)] {});
}

void LiveClipList::start() {
  std::weak_ptr<LiveClipList> weak = weak_from_this();
  watch_ = database_->onTablesChanged({kClipTable}, [weak] {
    if (auto live = weak.lock()) live->clipsCommitted();
  });
  readAgain();
}

Subscription LiveClipList::listen(Stream<ClipList>::DataHandler onData,
                                  Stream<ClipList>::ErrorHandler onError) {
  auto listener = std::make_shared<Listener>(Listener{std::move(onData), std::move(onError)});
  listeners_.push_back(listener);
  if (valid_) {
    // Not from inside listen(): the caller may not hold its subscription yet.
    std::weak_ptr<LiveClipList> weak = weak_from_this();
    postToEventLoop([weak, listener] {
      auto live = weak.lock();
      if (live && listener->active && !listener->primed) live->deliver(*listener, live->current_);
    });
  } else if (!reading_) {
    readAgain();  // the last read failed: a new listener tries again
  }
  return Subscription([self = shared_from_this(), listener] {
    listener->active = false;
    std::erase(self->listeners_, listener);
  });
}

void LiveClipList::clipsCommitted() {
  auto deltas = std::exchange(staged_, {});
  if (reading_) {
    readAgain_ = true;
    return;
  }
  if (!valid_ || deltas.empty()) {
    readAgain();
    return;
  }
  ClipListEditor editor(current_);
  for (const ClipListDelta& delta : deltas) {
    if (!apply(editor, delta)) {
      readAgain();
      return;
    }
  }
  current_ = editor.finish();
  emit(current_);
}

bool LiveClipList::apply(ClipListEditor& editor, const ClipListDelta& delta) const {
  if (delta.removedAll) editor.removeAll();
  for (const ClipListRemoval& removal : delta.removed)
    if (!editor.remove(removal.key())) return false;
  for (const Clip& clip : delta.added) editor.insert(clip);
  return true;
}

void LiveClipList::readAgain() {
  if (reading_) {
    readAgain_ = true;
    return;
  }
  detach(readUntilCurrent());
}

Task<void> LiveClipList::readUntilCurrent() {
  auto self = shared_from_this();
  reading_ = true;
  do {
    readAgain_ = false;
    staged_.clear();
    std::optional<ClipList> list;
    std::exception_ptr failure;
    try {
      list.emplace(co_await fullQuery_());
    } catch (...) {
      failure = std::current_exception();
    }
    // A commit while the query ran may or may not be in what it read.
    if (readAgain_) continue;
    reading_ = false;
    if (list) {
      replaceCurrent(std::move(*list));
      valid_ = true;
      emit(current_.withoutChanges());
      returnFreedMemory();
    } else {
      valid_ = false;
      for (const auto& listener : std::vector(listeners_))
        if (listener->active && listener->onError) listener->onError(failure);
    }
  } while (reading_);
}

void LiveClipList::replaceCurrent(ClipList list) {
  ClipList previous = std::exchange(current_, std::move(list));
  if (previous.size() > 1000) startInThreadPool([previous] {});
}

void LiveClipList::emit(const ClipList& list) {
  // A listener may join or leave while the others are told. Its failure is
  // its own: it must not reach the write that committed (which emits from
  // inside its transaction's end) nor keep the others from being told.
  for (const auto& listener : std::vector(listeners_)) {
    if (!listener->active) continue;
    try {
      deliver(*listener, list);
    } catch (...) {
      detail::reportUnhandledError(std::current_exception());
    }
  }
}

void LiveClipList::deliver(Listener& listener, const ClipList& list) {
  if (listener.primed) {
    listener.onData(list);
  } else {
    listener.primed = true;
    listener.onData(list.withoutChanges());
  }
}

}  // namespace quillet
