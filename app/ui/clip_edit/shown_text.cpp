/*
 * Implements ShownText. The constructor splits the original at each line-break character and
 * records, for each break, its index in the shown text and in the original. Field::replace narrows
 * an edit to the part that really differs and renumbers the breaks. restore() rebuilds the text,
 * putting each surviving break back in its original form.
 */
#include "app/ui/clip_edit/shown_text.h"

#include <algorithm>
#include <utility>

namespace quillet {

namespace {

// What a text document turns into a paragraph break (a lone "\r" and "\r\n"
// included).
bool isLineBreak(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x2029:  // paragraph separator
    case 0xfdd0:  // beginning of a frame
    case 0xfdd1:  // end of a frame
      return true;
    default:
      return false;
  }
}

}  // namespace

ShownText::ShownText(QString original) : original_(std::move(original)) {
  shown_.reserve(original_.size());
  // One "\r\n" anywhere in the original is enough for typed breaks to become "\r\n".
  bool crlf = false;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < original_.size(); ++i) {
    const QChar c = original_.at(i);
    if (!isLineBreak(c)) continue;
    shown_.append(QStringView(original_).sliced(runStart, i - runStart));
    // `at` is where the U+2029 is about to be appended, and `from` is where the break starts in
    // the original. For "a\r\nb", the break is {1, 1}, and the shown text becomes "a", U+2029,
    // "b".
    field_.breaks.push_back({shown_.size(), i});
    // "\r\n" is one break: its "\n" is skipped so it does not count as a second one.
    if (c == u'\r' && i + 1 < original_.size() && original_.at(i + 1) == u'\n') {
      crlf = true;
      ++i;
    }
    shown_.append(QChar::ParagraphSeparator);
    runStart = i + 1;
  }
  shown_.append(QStringView(original_).sliced(runStart));
  field_.text = shown_;
  lineEnd_ = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QStringView ShownText::formAt(qsizetype from) const {
  const bool crlf =
      original_.at(from) == u'\r' && from + 1 < original_.size() && original_.at(from + 1) == u'\n';
  // The form is two characters long for "\r\n" and one otherwise.
  return QStringView(original_).sliced(from, crlf ? 2 : 1);
}

void ShownText::edit(qsizetype position, qsizetype removed, QStringView added) {
  field_.replace(position, removed, added);
}

void ShownText::Field::replace(qsizetype position, qsizetype removed, QStringView added) {
  // Clamping keeps a report that reaches past the text inside the text.
  position = std::clamp<qsizetype>(position, 0, text.size());
  removed = std::clamp<qsizetype>(removed, 0, text.size() - position);
  // A document may report more than changed (a whole paragraph, the whole
  // text): only what differs counts as edited.
  const QStringView old = QStringView(text).sliced(position, removed);
  // For example, "hello" reported whole as replaced by "hallo" gives a prefix of 1 and a suffix of
  // 3, leaving position 1, removed 1, added "a". The suffix is bounded by common - prefix, so the
  // two never overlap.
  const qsizetype common = std::min(old.size(), added.size());
  qsizetype prefix = 0;
  while (prefix < common && old.at(prefix) == added.at(prefix)) ++prefix;
  qsizetype suffix = 0;
  while (suffix < common - prefix &&
         old.at(old.size() - 1 - suffix) == added.at(added.size() - 1 - suffix))
    ++suffix;
  position += prefix;
  removed -= prefix + suffix;
  added = added.sliced(prefix, added.size() - prefix - suffix);
  // Nothing differs, so the breaks stay as they are.
  if (removed == 0 && added.isEmpty()) return;

  const auto at = [](const Break& b, qsizetype index) { return b.at < index; };
  // [first, last) holds the breaks inside the removed range: those whose index is at least
  // position and below position + removed.
  const auto first = std::lower_bound(breaks.begin(), breaks.end(), position, at);
  const auto last = std::lower_bound(first, breaks.end(), position + removed, at);
  std::vector<Break> replacing;
  for (qsizetype i = 0; i < added.size(); ++i)
    if (added.at(i) == QChar::ParagraphSeparator) replacing.push_back({position + i, -1});
  // When the counts match, the old forms carry over in order. Otherwise every added break counts
  // as typed, and the removed ones are lost.
  if (replacing.size() == std::size_t(last - first)) {
    for (std::size_t k = 0; k < replacing.size(); ++k) replacing[k].from = first[k].from;
  }
  const qsizetype shift = added.size() - removed;
  const auto after = breaks.erase(first, last);
  // Breaks after the range move by the size change and end at or after position + added, so
  // inserting `replacing` before them keeps the list ascending.
  for (auto it = after; it != breaks.end(); ++it) it->at += shift;
  breaks.insert(after, replacing.begin(), replacing.end());
  text.replace(position, removed, added.data(), added.size());
}

QString ShownText::restore(const QString& fieldText) const {
  // Returns the original even when edits were made and then undone by hand, since only the final
  // text is compared.
  if (fieldText == shown_) return original_;

  // What the followed edits do not explain is one more edit, from the first
  // to the last difference.
  Field unfollowed;
  const Field* field = &field_;
  if (fieldText != field_.text) {
    unfollowed = field_;
    // Replacing the whole text lets replace() narrow it down to the span from the first to the
    // last difference.
    unfollowed.replace(0, unfollowed.text.size(), fieldText);
    field = &unfollowed;
  }

  QString restored;
  // Reserves one extra character per break, since a "\r\n" form grows the text by one.
  restored.reserve(field->text.size() + qsizetype(field->breaks.size()));
  qsizetype runStart = 0;
  for (const Break& lineBreak : field->breaks) {
    restored.append(QStringView(field->text).sliced(runStart, lineBreak.at - runStart));
    if (lineBreak.from < 0)
      restored.append(lineEnd_);
    else
      restored.append(formAt(lineBreak.from));
    // Skips the U+2029 at lineBreak.at, which has just been replaced by its form.
    runStart = lineBreak.at + 1;
  }
  restored.append(QStringView(field->text).sliced(runStart));
  return restored;
}

}  // namespace quillet
