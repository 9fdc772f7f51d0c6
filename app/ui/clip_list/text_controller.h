// TextController: the text of an editable field, kept apart from the widget
// that edits it, so that a screen's state owns the text and a test can type
// into it without the widget. A field binds to it both ways: it shows every
// setText() and calls setText() on every edit.
#pragma once

#include <QObject>
#include <QString>

namespace quillet {

class TextController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const QString& text() const { return text_; }
  // Emits changed() when the text differs from the current one.
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    Q_EMIT changed();
  }

 Q_SIGNALS:
  void changed();

 private:
  QString text_;
};

}  // namespace quillet
