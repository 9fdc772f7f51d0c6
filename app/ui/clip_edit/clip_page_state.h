// ClipPageState: the state of the page that edits a text clip's title and
// content (ClipPage). It holds the clip as it was when the page opened (never
// reloaded), the title field's text, the content (read from the page's
// field only when it is needed) and its own ClipReop over the local
// database; nothing is written while the page is open. The page saves once,
// as it is torn down:
//   - neither field changed: nothing is written;
//   - only the title: the clip is updated with the new title (none when the
//     field is empty), every other field as it was;
//   - the content (with or without the title): the old clip is replaced by a
//     new text clip with the new content and title, keeping the old clip's
//     pin, state, tags, folder and timestamp (so its place in the list).
// The texts count exactly as typed, untrimmed; a clip without content counts
// as changed whatever the field holds, a clip without title as the empty
// title.
//
// The replacement is one transaction (ClipReop::replace): the old clip goes
// and the new one is stored together, or neither happens, so a failed write
// never leaves the user without either clip. The writes are not awaited by
// the page; a failure is written to the app-wide logger only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/model/clip.h"
#include "app/repository/clip_reop.h"
#include "core/task.h"

namespace quillet {

class Database;

class ClipPageState : public QObject {
  Q_OBJECT

 public:
  // What closing the page writes.
  struct Save {
    enum class Kind { kNothing, kRetitle, kReplace };
    Kind kind = Kind::kNothing;
    // kRetitle: the clip with the new title; kReplace: the new clip.
    std::optional<Clip> written;
  };

  ClipPageState(std::shared_ptr<Database> database, Clip clip, QObject* parent = nullptr);

  const Clip& clip() const { return clip_; }
  ClipReop& clipRepo() { return clipRepo_; }

  // The fields' texts, filled from the clip (empty for a missing title or
  // content).
  const QString& title() const { return title_; }
  void setTitle(const QString& title) { title_ = title; }
  // The content: the source's text when one is set, else the last one set.
  QString content() const { return contentSource_ ? contentSource_() : content_; }
  void setContent(const QString& content) { content_ = content; }
  // Where the content is read from when it is needed (by pendingSave() and
  // save()): the page's field, whose text may be megabytes long and so is not
  // copied at every keystroke.
  void setContentSource(std::function<QString()> source) { contentSource_ = std::move(source); }

  // What save() would write now.
  Save pendingSave() const;
  // Starts the writes of pendingSave() and returns their task, which ends
  // when they have (a failure has been logged by then, not passed on). The
  // task holds its own store, so it may outlive the state.
  Task<void> save();

 private:
  Clip clip_;
  ClipReop clipRepo_;
  QString title_;
  QString content_;
  std::function<QString()> contentSource_;
};

}  // namespace quillet
