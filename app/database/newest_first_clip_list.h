// The live clip list for a screen that shows its top at once: reading the
// whole list takes a while at 100,000 clips, while its first rows take a
// short query. The stream gives the list's first rows, read apart, until the
// whole list (clipsStream(), live_clip_list.h) has come, and from then on
// exactly what that gives.
//
// - The first rows are a ClipList of the list's first `count` clips in its
//   order, not incremental (clip_list.h), so a listener takes them as it
//   takes a whole list; they are read again after each commit that changes
//   the clips while the whole list is still to come (a clip copied meanwhile
//   shows at once).
// - The whole list's first value, also not incremental, replaces them; no
//   first rows are delivered after it. Whatever a listener does with the
//   first rows (filter them, say) it does again with the whole list.
// - Errors are those of the whole list; a failed read of the first rows is
//   passed over (the whole list reports what is wrong).
#pragma once

#include <functional>
#include <memory>

#include "app/database/clip_list.h"
#include "app/database/database.h"
#include "core/stream.h"
#include "core/task.h"

namespace quillet {

// `whole`: the live list; `readFirstRows`: reads the list's first rows.
// Commits of `database` to the clips make the first rows be read again.
Stream<ClipList> newestFirstClipList(std::shared_ptr<Database> database, Stream<ClipList> whole,
                                     std::function<Task<ClipList>()> readFirstRows);

}  // namespace quillet
