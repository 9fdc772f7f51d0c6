#include "app/ui/clip_list/clip_filter.h"

#include <cstring>

#include "app/util/utf8.h"

namespace quillet {
namespace {

constexpr char kFieldEnd = char(0xFF);

bool isAscii(QByteArrayView bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Appends the lower-cased UTF-8 form of `utf8`. ASCII text, by far the most
// common, is lower-cased byte by byte, which is what toLower() does to it.
void appendLower(QByteArray& out, QByteArrayView utf8) {
  if (isAscii(utf8)) {
    const qsizetype start = out.size();
    out.append(utf8);
    char* data = out.data() + start;
    for (qsizetype i = 0; i < utf8.size(); ++i)
      if (data[i] >= 'A' && data[i] <= 'Z') data[i] = char(data[i] - 'A' + 'a');
  } else {
    out.append(QString::fromUtf8(utf8).toLower().toUtf8());
  }
}

void appendField(QByteArray& out, const std::optional<QString>& text) {
  if (text) appendLower(out, text->toUtf8());
  out.append(kFieldEnd);
}

bool contains(const QByteArray& haystack, const QByteArray& needle) {
  return memmem(haystack.constData(), size_t(haystack.size()), needle.constData(),
                size_t(needle.size())) != nullptr;
}

}  // namespace

ClipFilter::Entry ClipFilter::entryFor(const Clip& clip) {
  Entry entry;
  entry.folderId = clip.folderId();
  if (!clip.isImage()) {
    if (const std::optional<QByteArrayView> content = clip.contentUtf8())
      appendLower(entry.haystack, *content);
  }
  entry.haystack.append(kFieldEnd);
  appendField(entry.haystack, clip.title());
  appendField(entry.haystack, clip.tags());
  return entry;
}

void ClipFilter::remove(qsizetype index, qsizetype count) {
  entries_.erase(entries_.begin() + index, entries_.begin() + index + count);
}

QByteArray ClipFilter::needleFor(const QString& searchText) {
  return encodeUtf8(searchText.toLower());
}

bool ClipFilter::entryPasses(const Entry& entry, const QByteArray& needle,
                             std::optional<qint64> folderId) {
  if (folderId && entry.folderId != folderId) return false;
  return needle.isEmpty() || contains(entry.haystack, needle);
}

std::vector<int> ClipFilter::apply(const QString& searchText,
                                   std::optional<qint64> folderId) const {
  const QByteArray needle = needleFor(searchText);
  std::vector<int> shown;
  shown.reserve(entries_.size());
  for (int i = 0; i < int(entries_.size()); ++i)
    if (entryPasses(entries_[size_t(i)], needle, folderId)) shown.push_back(i);
  return shown;
}

bool ClipFilter::passes(qsizetype index, const QString& searchText,
                        std::optional<qint64> folderId) const {
  return entryPasses(entries_[size_t(index)], needleFor(searchText), folderId);
}

bool ClipFilter::matches(const Clip& clip, const QString& searchText,
                         std::optional<qint64> folderId) {
  ClipFilter filter;
  filter.entries_.push_back(entryFor(clip));
  return !filter.apply(searchText, folderId).empty();
}

}  // namespace quillet
