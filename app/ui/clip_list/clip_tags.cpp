/*
 * Turns a clip's optional tags text into the list of tag strings its row shows.
 */
#include "app/ui/clip_list/clip_tags.h"

namespace quillet {

QStringList parseTags(const std::optional<QString>& text) {
  QStringList tags;
  if (!text || text->isEmpty()) return tags;
  for (QStringView piece : QStringView(*text).split(u',')) {
    const QStringView trimmed = piece.trimmed();
    // For example, " a, ,b" gives "a" and "b".
    if (!trimmed.isEmpty()) tags.append(trimmed.toString());
  }
  return tags;
}

}  // namespace quillet
