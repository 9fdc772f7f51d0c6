/*
 * Encodes text as UTF-8, replacing each unpaired UTF-16 surrogate with U+FFFD; the text is copied
 * only when one exists.
 */
#include "app/util/utf8.h"

#include <QString>

namespace quillet {

namespace {

// Index of the first unpaired surrogate in `text`, or -1.
qsizetype firstUnpairedSurrogate(QStringView text) {
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (!c.isSurrogate()) continue;
    // A high surrogate followed by a low one is a pair and is skipped whole; a lone low or a
    // trailing high is unpaired.
    if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

}  // namespace

QByteArray encodeUtf8(QStringView text) {
  qsizetype bad = firstUnpairedSurrogate(text);
  if (bad < 0) return text.toUtf8();
  QString repaired = text.toString();
  while (bad >= 0) {
    repaired[bad] = QChar::ReplacementCharacter;
    const qsizetype next = firstUnpairedSurrogate(QStringView(repaired).mid(bad + 1));
    // The tail scan's index is relative to the replaced unit: with bad 2 and next 3, the next bad
    // index is 6.
    bad = next < 0 ? -1 : bad + 1 + next;
  }
  return repaired.toUtf8();
}

}  // namespace quillet
