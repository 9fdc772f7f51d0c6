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
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < original_.size(); ++i) {
    const QChar c = original_.at(i);
    if (!isLineBreak(c)) continue;
    shown_.append(QStringView(original_).sliced(runStart, i - runStart));
    if (c == u'\r' && i + 1 < original_.size() && original_.at(i + 1) == u'\n') {
      crlfAt_.push_back(shown_.size());
      ++i;
    }
    shown_.append(QChar::ParagraphSeparator);
    runStart = i + 1;
  }
  shown_.append(QStringView(original_).sliced(runStart));
  lineEnd_ = crlfAt_.empty() ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

qsizetype ShownText::originalIndex(qsizetype index) const {
  return index + (std::lower_bound(crlfAt_.begin(), crlfAt_.end(), index) - crlfAt_.begin());
}

QString ShownText::lineBreakAt(qsizetype index) const {
  if (std::binary_search(crlfAt_.begin(), crlfAt_.end(), index)) return QStringLiteral("\r\n");
  return QString(original_.at(originalIndex(index)));
}

QString ShownText::restore(const QString& fieldText) const {
  if (fieldText == shown_) return original_;

  // The changed span: what lies between the common beginning and end.
  const qsizetype common = std::min(fieldText.size(), shown_.size());
  qsizetype prefix = 0;
  while (prefix < common && fieldText.at(prefix) == shown_.at(prefix)) ++prefix;
  qsizetype suffix = 0;
  while (suffix < common - prefix &&
         fieldText.at(fieldText.size() - 1 - suffix) == shown_.at(shown_.size() - 1 - suffix))
    ++suffix;
  const qsizetype shownEnd = shown_.size() - suffix;
  const QStringView typed =
      QStringView(fieldText).sliced(prefix, fieldText.size() - suffix - prefix);

  std::vector<qsizetype> replacedBreaks;
  for (qsizetype i = prefix; i < shownEnd; ++i)
    if (shown_.at(i) == QChar::ParagraphSeparator) replacedBreaks.push_back(i);
  const bool keepForms =
      std::size_t(typed.count(QChar::ParagraphSeparator)) == replacedBreaks.size();

  const qsizetype head = originalIndex(prefix);
  const qsizetype tail = originalIndex(shownEnd);
  QString restored;
  restored.reserve(head + typed.size() + (original_.size() - tail));
  restored.append(QStringView(original_).first(head));
  std::size_t nextBreak = 0;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < typed.size(); ++i) {
    if (typed.at(i) != QChar::ParagraphSeparator) continue;
    restored.append(typed.sliced(runStart, i - runStart));
    restored.append(keepForms ? lineBreakAt(replacedBreaks[nextBreak++]) : lineEnd_);
    runStart = i + 1;
  }
  restored.append(typed.sliced(runStart));
  restored.append(QStringView(original_).sliced(tail));
  return restored;
}

}  // namespace quillet
