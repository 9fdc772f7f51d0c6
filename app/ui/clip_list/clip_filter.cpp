#include "app/ui/clip_list/clip_filter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>

#include "app/util/utf8.h"

namespace quillet {
namespace {

constexpr char kFieldEnd = char(0xFF);
// Clips per slice of a search that runs on several threads.
constexpr size_t kSliceClips = 16'384;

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
  std::vector<int> all(entries_.size());
  std::iota(all.begin(), all.end(), 0);
  return applyTo(all, searchText, folderId);
}

// A long history is searched in a few slices at once, each on its own thread,
// so a keystroke stays within a frame; the slices' results join in order.
std::vector<int> ClipFilter::applyTo(const std::vector<int>& candidates, const QString& searchText,
                                     std::optional<qint64> folderId) const {
  const QByteArray needle = needleFor(searchText);
  auto scan = [&](size_t begin, size_t end, std::vector<int>& shown) {
    shown.reserve(end - begin);
    for (size_t k = begin; k < end; ++k)
      if (entryPasses(entries_[size_t(candidates[k])], needle, folderId))
        shown.push_back(candidates[k]);
  };
  const size_t slices = std::clamp<size_t>(candidates.size() / kSliceClips, 1,
                                           std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::vector<int>> results(slices);
  std::vector<std::thread> threads;
  const size_t step = (candidates.size() + slices - 1) / slices;
  for (size_t s = 1; s < slices; ++s)
    threads.emplace_back(scan, s * step, std::min(candidates.size(), (s + 1) * step),
                         std::ref(results[s]));
  scan(0, std::min(candidates.size(), step), results[0]);
  for (std::thread& thread : threads) thread.join();
  std::vector<int> shown = std::move(results[0]);
  for (size_t s = 1; s < slices; ++s)
    shown.insert(shown.end(), results[s].begin(), results[s].end());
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
