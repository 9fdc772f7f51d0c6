// ClipPage: the page that edits a text clip, pushed over the clip list.
//
//   state.clipPageFactory = [database](Clip clip) { return new ClipPage(database, clip); };
//
// Top to bottom: a bar with only a close button (outline "x") at the start
// edge, which pops the page; the title field (one line, semibold 16, no
// border, hint "titleOptional"; Enter moves on to the content field); a
// 1-pixel divider; the content field (multi-line 16, no border, no hint, no
// length limit), which fills the rest of the page. Nothing has the focus
// when the page opens. There is no save button: the page's state saves when
// the page is destroyed (clip_page_state.h), which the navigator does once
// the page has been popped, or when the app ends (shutDown() in
// app/ui/startup/entry_points.h tears the screens down and waits for the
// writes).
#pragma once

#include <QWidget>

#include <memory>

#include "app/model/clip.h"

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace quillet {

class ClipPageState;
class Database;
class UiScope;

class ClipPage : public QWidget {
  Q_OBJECT

 public:
  ClipPage(std::shared_ptr<Database> database, Clip clip, QWidget* parent = nullptr);
  ~ClipPage() override;

  ClipPageState* state() const { return state_; }
  QToolButton* closeButton() const { return close_; }
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* contentField() const { return content_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void close();
  // Texts, fonts and the close icon from the scope around the page.
  void applyScope();

  ClipPageState* state_;
  QToolButton* close_;
  QLineEdit* title_;
  QPlainTextEdit* content_;
  // The scope whose language and theme changes the page follows.
  UiScope* followedScope_ = nullptr;
};

}  // namespace quillet
