// ShownText: a clip's text as a text field shows it, and the way back from
// what the field holds after the user's edits to the text to store.
//
// A text document keeps lines apart without their endings: "\r\n", a lone
// "\r", "\n", the paragraph separator U+2029 and the frame marks U+FDD0 and
// U+FDD1 all become one paragraph separator, which is what
// QTextDocument::toRawText() gives back; every other character (U+2028, NUL,
// no-break spaces) stays as it is. So the field alone cannot tell what a
// clip had between its lines. ShownText keeps the original and follows the
// field's line breaks through each edit (edit(), fed from the document's
// contentsChange), so that restore() gives
//   - the original itself when the field holds what it was shown, so that
//     closing the edit page without a change writes nothing;
//   - else the field's text with every line break the edits did not remove
//     in the form it had in the original, wherever the edits were. A break
//     the user typed takes the clip's line ending ("\r\n" when it holds one,
//     else "\n").
// Each edit counts from the first to the last character it changed; a break
// it removed is gone and a break it added is new, except that an edit that
// changes text across lines without adding or removing any (a word dragged to
// another line, a paste over as many lines) leaves them in their forms, in
// order. What differs between the edits followed and the text restore() is
// given counts as one more such edit, so restore() alone serves a field whose
// edits were not followed.
//
//   auto text = std::make_shared<ShownText>(clip.content());
//   field->setPlainText(text->shown());
//   connect(field->document(), &QTextDocument::contentsChange, ... text->edit(...));
//   ...
//   const QString content = text->restore(field->document()->toRawText());
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillet {

class ShownText {
 public:
  explicit ShownText(QString original);

  const QString& original() const { return original_; }
  // The original with every line break one U+2029, as a field holds it.
  const QString& shown() const { return shown_; }

  // One edit of the field, as its document reports it: the `removed`
  // characters at `position` were replaced by `added` (paragraphs separated by
  // U+2029). Positions count the field's characters, a line break as one.
  void edit(qsizetype position, qsizetype removed, QStringView added);

  // The text to store for what a field shows after the user's edits (its
  // paragraphs separated by U+2029).
  QString restore(const QString& fieldText) const;

 private:
  // A line break of the field's text: where it is, and where its form begins
  // in the original (-1 for a break the user typed).
  struct Break {
    qsizetype at;
    qsizetype from;
  };
  // The field's text as the edits left it, with its line breaks.
  struct Field {
    QString text;
    std::vector<Break> breaks;  // ascending
    void replace(qsizetype position, qsizetype removed, QStringView added);
  };

  // The original form of the line break whose form begins at `from`.
  QStringView formAt(qsizetype from) const;

  QString original_;
  QString shown_;
  Field field_;
  // What a line break the user typed becomes.
  QString lineEnd_;
};

}  // namespace quillet
