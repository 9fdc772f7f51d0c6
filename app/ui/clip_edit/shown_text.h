// ShownText: a clip's text as a text field shows it, and the way back from
// what the field holds after an edit to the text to store.
//
// A text document keeps lines apart without their endings: "\r\n", a lone
// "\r", "\n", the paragraph separator U+2029 and the frame marks U+FDD0 and
// U+FDD1 all become one paragraph separator, which is what
// QTextDocument::toRawText() gives back; every other character (U+2028, NUL,
// no-break spaces) stays as it is. So the field alone cannot tell what a
// clip had between its lines. ShownText keeps the original and where its
// line breaks are, and restore() gives
//   - the original itself when the field holds what it was shown, so that
//     closing the edit page without a change writes nothing;
//   - else the original with only the span between the first and the last
//     difference taken from the field. The line breaks in that span keep the
//     form the original had at the same place when the span holds as many
//     as it replaced (words changed on several lines); when lines were added
//     or removed, they take the clip's line ending ("\r\n" when it holds one,
//     else "\n").
//
//   ShownText text(clip.content());
//   field->setPlainText(text.shown());
//   ...
//   const QString content = text.restore(field->document()->toRawText());
#pragma once

#include <QString>

#include <vector>

namespace quillet {

class ShownText {
 public:
  explicit ShownText(QString original);

  const QString& original() const { return original_; }
  // The original with every line break one U+2029, as a field holds it.
  const QString& shown() const { return shown_; }

  // The text to store for what a field shows after the user's edit (its
  // paragraphs separated by U+2029).
  QString restore(const QString& fieldText) const;

 private:
  // Where the shown character at `index` begins in the original.
  qsizetype originalIndex(qsizetype index) const;
  // The original form of the line break shown at `index`.
  QString lineBreakAt(qsizetype index) const;

  QString original_;
  QString shown_;
  // The shown indexes of the line breaks that were "\r\n", ascending: the
  // only ones that are longer in the original than in the field.
  std::vector<qsizetype> crlfAt_;
  // What a line break the user typed becomes.
  QString lineEnd_;
};

}  // namespace quillet
