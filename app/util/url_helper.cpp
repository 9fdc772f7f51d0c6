#include "app/util/url_helper.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace quillet {

namespace {

// A text up to this size is simply decoded and searched.
constexpr qsizetype kDecodedWhole = 64 * 1024;
// The bytes before "://" that can belong to a link's start ("https", whose
// "s" may be the two-byte long s that matches it without regard to case),
// and the most bytes of the one character a link needs after its start.
constexpr qsizetype kSchemeBytes = 6;
constexpr qsizetype kCharacterBytes = 4;

const QRegularExpression& linkPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"((?:https?://|www\.)[^\s<>"{}|\\^`\[\]]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

bool isWholeWebUrl(const QString& text) {
  const QUrl url(text, QUrl::TolerantMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// The characters of utf8[from, to), starting at a character's first byte.
QString decodedAround(QByteArrayView utf8, qsizetype from, qsizetype to) {
  from = std::max<qsizetype>(0, from);
  to = std::min(utf8.size(), to);
  while (from < to && (quint8(utf8[from]) & 0xC0) == 0x80) ++from;
  return QString::fromUtf8(utf8.sliced(from, to - from));
}

}  // namespace

std::optional<QString> UrlHelper::extractUrl(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (isWholeWebUrl(trimmed)) return trimmed;

  static const QRegularExpression kTrailingPunctuation(QStringLiteral(R"([.,;:!?)]+$)"));
  const QRegularExpressionMatch match = linkPattern().match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  QString link = match.captured();
  link.remove(kTrailingPunctuation);
  if (link.startsWith(u"www.", Qt::CaseInsensitive)) return QStringLiteral("https://") + link;
  return link;
}

bool UrlHelper::hasUrl(QByteArrayView utf8) {
  if (utf8.size() <= kDecodedWhole) return extractUrl(QString::fromUtf8(utf8)).has_value();
  // Every link the pattern finds holds "://" or "www." at its start, and the
  // characters around that place decide whether it is one. A whole text that
  // is a web address (its first "://" is the only way it can be one) starts
  // with a scheme the pattern may still refuse ("http://[::1]/"): only then is
  // it decoded whole.
  static const QRegularExpression kScheme(
      QStringLiteral("https?://"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  bool firstScheme = true;
  for (qsizetype at = utf8.indexOf("://"); at >= 0; at = utf8.indexOf("://", at + 3)) {
    const QString around = decodedAround(utf8, at - kSchemeBytes, at + 3 + kCharacterBytes);
    if (linkPattern().match(around).hasMatch()) return true;
    if (firstScheme && kScheme.match(around).hasMatch())
      return extractUrl(QString::fromUtf8(utf8)).has_value();
    firstScheme = false;
  }
  const auto isW = [](char c) { return c == 'w' || c == 'W'; };
  for (qsizetype at = utf8.indexOf('.', 3); at >= 0; at = utf8.indexOf('.', at + 1)) {
    if (!isW(utf8[at - 1]) || !isW(utf8[at - 2]) || !isW(utf8[at - 3])) continue;
    if (linkPattern().match(decodedAround(utf8, at - 3, at + 1 + kCharacterBytes)).hasMatch())
      return true;
  }
  return false;
}

}  // namespace quillet
