#include "app/util/url_helper.h"

#include <QRegularExpression>
#include <QUrl>

namespace quillet {

namespace {

bool isWholeWebUrl(const QString& text) {
  const QUrl url(text, QUrl::TolerantMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

}  // namespace

std::optional<QString> UrlHelper::extractUrl(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (isWholeWebUrl(trimmed)) return trimmed;

  static const QRegularExpression kLink(
      QStringLiteral(R"((?:https?://|www\.)[^\s<>"{}|\\^`\[\]]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kTrailingPunctuation(QStringLiteral(R"([.,;:!?)]+$)"));
  const QRegularExpressionMatch match = kLink.match(trimmed);
  if (!match.hasMatch()) return std::nullopt;
  QString link = match.captured();
  link.remove(kTrailingPunctuation);
  if (link.startsWith(u"www.", Qt::CaseInsensitive)) return QStringLiteral("https://") + link;
  return link;
}

}  // namespace quillet
