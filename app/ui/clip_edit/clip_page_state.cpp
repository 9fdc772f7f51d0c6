/*
 * Decides what closing the edit page writes, and starts that write. pendingSave() compares the
 * content (read through the source) and the title with the clip as it was opened, and picks
 * nothing, a retitle or a replace. save() hands that decision, the repository and the old clip to
 * write(), a coroutine that runs the update or the replace and logs any exception instead of
 * passing it on.
 */
#include "app/ui/clip_edit/clip_page_state.h"

#include <utility>

#include "app/util/logger.h"
#include "app/util/md5.h"

namespace quillet {

namespace {

// An empty field stores no title at all.
std::optional<QString> storedTitle(const QString& title) {
  // Clearing the field removes the title rather than storing an empty one.
  if (title.isEmpty()) return std::nullopt;
  return title;
}

// The arguments are taken by value, so the coroutine frame keeps them after the ClipPageState is
// destroyed.
Task<void> write(ClipReop clipRepo, Clip oldClip, ClipPageState::Save save) {
  try {
    // For kNothing neither branch runs, and the task just ends.
    if (save.kind == ClipPageState::Save::Kind::kRetitle)
      co_await clipRepo.update(std::move(*save.written));
    else if (save.kind == ClipPageState::Save::Kind::kReplace)
      co_await clipRepo.replace(std::move(oldClip), std::move(*save.written));
  } catch (...) {
    appLogger().error(QStringLiteral("Saving the edited clip failed: ") +
                      errorWithTrace(std::current_exception()));
  }
}

}  // namespace

ClipPageState::ClipPageState(std::shared_ptr<Database> database, Clip clip, QObject* parent)
    : QObject(parent),
      clip_(std::move(clip)),
      clipRepo_(std::move(database)),
      title_(clip_.title().value_or(QString())),
      content_(clip_.content().value_or(QString())) {}

ClipPageState::Save ClipPageState::pendingSave() const {
  // Read once: the field may hold megabytes.
  const QString text = content();
  const std::optional<QString> oldContent = clip_.content();
  const bool contentChanged = !oldContent || *oldContent != text;
  // A missing title compares as "", so leaving the field empty on a clip that has no title is no
  // change.
  const bool titleChanged = clip_.title().value_or(QString()) != title_;
  if (contentChanged) {
    // The new clip gets a content hash computed from the new text, safeBox false and the text
    // payload type, whatever the old clip had.
    Clip edited({.content = text,
                 .favourite = clip_.favourite(),
                 .priority = clip_.priority(),
                 .state = clip_.state(),
                 .tags = clip_.tags(),
                 .timestamp = clip_.timestamp(),
                 .safeBox = false,
                 .folderId = clip_.folderId(),
                 .title = storedTitle(title_),
                 .contentHash = generateMd5(text),
                 .payloadType = Clip::kPayloadText});
    return {Save::Kind::kReplace, std::move(edited)};
  }
  // Reached only when the content is unchanged: only the title is replaced, through copyWith.
  if (titleChanged) return {Save::Kind::kRetitle, clip_.copyWith({.title = storedTitle(title_)})};
  return {};
}

Task<void> ClipPageState::save() {
  return write(clipRepo_, clip_, pendingSave());
}

}  // namespace quillet
