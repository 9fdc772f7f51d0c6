/*
 * Decides which clips pass a search text and a folder by substring tests on UTF-8 bytes. Each clip
 * has one entry in entries_, kept at the same index as the clip in the followed list. A null entry
 * means the clip's own bytes are scanned with ASCII capitals folded. A made entry holds a
 * lower-cased copy of the fields. A pending entry is filled in by makePendingEntries() at the
 * first non-empty search that reaches it, and pending_ counts these entries. apply() and applyTo()
 * split the candidates into slices scanned on threads, while passes() and matches() test a single
 * clip.
 */
#include "app/ui/clip_list/clip_filter.h"

#include <algorithm>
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

bool isAsciiCapital(char16_t c) {
  return c >= u'A' && c <= u'Z';
}

unsigned char foldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whether lower-casing `utf8` changes nothing but its ASCII capitals, so that
// searching it with those folded is searching its lower-cased form.
bool lowersAsAscii(QByteArrayView utf8) {
  // On pure ASCII, toLower() only changes A–Z, so no decoding is needed.
  if (isAscii(utf8)) return true;
  const QString text = QString::fromUtf8(utf8);
  const QString lower = text.toLower();
  // If a character lowers to a different number of UTF-16 units, folded bytes can't stand for the
  // lower-cased text.
  if (lower.size() != text.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (lower[i] != text[i] && !isAsciiCapital(text[i].unicode())) return false;
  return true;
}

// Whether `needle` (lower-cased, not empty) occurs in `haystack` once the
// haystack's ASCII capitals are folded. A lower-cased needle holds no ASCII
// capital, so a letter it starts with matches that letter in either case.
bool containsFolded(QByteArrayView haystack, QByteArrayView needle) {
  const qsizetype length = needle.size();
  if (haystack.size() < length) return false;
  const auto* hay = reinterpret_cast<const unsigned char*>(haystack.data());
  const auto* want = reinterpret_cast<const unsigned char*>(needle.data());
  const unsigned char first = want[0];
  // For a lower-case letter, OR-ing 0x20 maps 'A'..'Z' onto 'a'..'z' and leaves other bytes
  // unequal to it, so one test takes both cases. For example, needle "abc" in "xAbC" matches at 1:
  // 'A'|0x20 is 'a', and then 'b' and 'C' fold to "bc".
  const unsigned char caseBit = first >= 'a' && first <= 'z' ? 0x20 : 0;
  // Last start position where the needle still fits; the check above keeps it non-negative.
  const qsizetype last = haystack.size() - length;
  for (qsizetype i = 0; i <= last; ++i) {
    if ((hay[i] | caseBit) != first) continue;
    qsizetype k = 1;
    while (k < length && foldAscii(hay[i + k]) == want[k]) ++k;
    if (k == length) return true;
  }
  return false;
}

bool fieldContains(const std::optional<QByteArrayView>& field, const QByteArray& needle) {
  return field && containsFolded(*field, needle);
}

}  // namespace

ClipFilter::Entry ClipFilter::entryFor(const Clip& clip) {
  const std::optional<QByteArrayView> fields[] = {
      clip.isImage() ? std::nullopt : clip.contentUtf8(), clip.titleUtf8(), clip.tagsUtf8()};
  // Also true when every field is missing, which gives a null entry.
  if (std::all_of(std::begin(fields), std::end(fields),
                  [](const auto& field) { return !field || lowersAsAscii(*field); }))
    return nullptr;
  QByteArray lowered;
  for (const std::optional<QByteArrayView>& field : fields) {
    // A missing field still gets its separator, so the copy always holds three 0xFF bytes and is
    // never null.
    if (field) lowered.append(encodeUtf8(QString::fromUtf8(*field).toLower()));
    lowered.append(kFieldEnd);
  }
  // The entry lives as long as its clip, so spare capacity is dropped.
  lowered.squeeze();
  return std::make_unique<const QByteArray>(std::move(lowered));
}

ClipFilter::Entry ClipFilter::entryWhenAdded(const Clip& clip) {
  qsizetype size = 0;
  for (const auto& field :
       {clip.isImage() ? std::nullopt : clip.contentUtf8(), clip.titleUtf8(), clip.tagsUtf8()})
    size += field ? field->size() : 0;
  // The size is the byte count of the searchable fields; with kEntryMadeAtOnce at 1 MiB, a 2 MiB
  // text is left pending.
  if (size <= kEntryMadeAtOnce) return entryFor(clip);
  ++pending_;
  // A non-null pointer to a null QByteArray is what isPending() tells apart from both a null entry
  // and a made one.
  return std::make_unique<const QByteArray>();
}

template <typename Indexes>
void ClipFilter::makePendingEntries(const ClipAt& clips, const Indexes& indexes) {
  for (const auto index : indexes) {
    // Once no entry is pending, the remaining indexes need no visit.
    if (pending_ == 0) return;
    Entry& entry = entries_[size_t(index)];
    if (!isPending(entry)) continue;
    entry = entryFor(clips(index));
    --pending_;
  }
}

void ClipFilter::remove(qsizetype index, qsizetype count) {
  const auto first = entries_.begin() + index;
  // Pending entries are counted before the erase so that pending_ stays equal to the pending
  // entries left.
  pending_ -= std::count_if(first, first + count, isPending);
  entries_.erase(first, first + count);
}

QByteArray ClipFilter::needleFor(const QString& searchText) {
  return encodeUtf8(searchText.toLower());
}

bool ClipFilter::entryPasses(const Clip& clip, const Entry& entry, const QByteArray& needle,
                             std::optional<qint64> folderId) {
  if (folderId && clip.folderId() != folderId) return false;
  // With an empty needle only the folder counts and no entry is read, which is why pending entries
  // are made only for non-empty needles.
  if (needle.isEmpty()) return true;
  if (entry) return containsFolded(*entry, needle);
  // A null entry means the fields themselves are scanned with capitals folded.
  return (!clip.isImage() && fieldContains(clip.contentUtf8(), needle)) ||
         fieldContains(clip.titleUtf8(), needle) || fieldContains(clip.tagsUtf8(), needle);
}

std::vector<int> ClipFilter::apply(const ClipAt& clips, const QString& searchText,
                                   std::optional<qint64> folderId) {
  std::vector<int> all(entries_.size());
  std::iota(all.begin(), all.end(), 0);
  return applyTo(clips, all, searchText, folderId);
}

// A long history is searched in a few slices at once, each on its own thread,
// so a keystroke stays within a frame; the slices' results join in order.
std::vector<int> ClipFilter::applyTo(const ClipAt& clips, const std::vector<int>& candidates,
                                     const QString& searchText, std::optional<qint64> folderId) {
  const QByteArray needle = needleFor(searchText);
  // Pending entries are made here, on one thread, before the slices start, so the threads only
  // read entries_.
  if (!needle.isEmpty()) makePendingEntries(clips, candidates);
  auto scan = [&](size_t begin, size_t end, std::vector<int>& shown) {
    shown.reserve(end - begin);
    for (size_t k = begin; k < end; ++k) {
      const int index = candidates[k];
      if (entryPasses(clips(index), entries_[size_t(index)], needle, folderId))
        shown.push_back(index);
    }
  };
  // One slice per 16,384 candidates, between 1 and the hardware threads (hardware_concurrency()
  // may report 0). For example, 50,000 candidates on 8 cores give 3 slices with a step of 16,667.
  const size_t slices = std::clamp<size_t>(candidates.size() / kSliceClips, 1,
                                           std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::vector<int>> results(slices);
  std::vector<std::thread> threads;
  const size_t step = (candidates.size() + slices - 1) / slices;
  // Each thread writes only its own results vector; slice 0 runs on this thread meanwhile.
  for (size_t s = 1; s < slices; ++s)
    threads.emplace_back(scan, s * step, std::min(candidates.size(), (s + 1) * step),
                         std::ref(results[s]));
  scan(0, std::min(candidates.size(), step), results[0]);
  // scan captures by reference, so every thread must finish before the locals go away.
  for (std::thread& thread : threads) thread.join();
  // Joining the slices in slice order keeps the indexes ascending.
  std::vector<int> shown = std::move(results[0]);
  for (size_t s = 1; s < slices; ++s)
    shown.insert(shown.end(), results[s].begin(), results[s].end());
  shown.shrink_to_fit();
  return shown;
}

bool ClipFilter::passes(const Clip& clip, qsizetype index, const QString& searchText,
                        std::optional<qint64> folderId) {
  const QByteArray needle = needleFor(searchText);
  if (!needle.isEmpty())
    makePendingEntries([&clip](qsizetype) -> const Clip& { return clip; },
                       std::initializer_list<qsizetype>{index});
  return entryPasses(clip, entries_[size_t(index)], needle, folderId);
}

bool ClipFilter::matches(const Clip& clip, const QString& searchText,
                         std::optional<qint64> folderId) {
  // A fresh entry is built and entries_ is not touched, so this works on a clip that has no index.
  return entryPasses(clip, entryFor(clip), needleFor(searchText), folderId);
}

}  // namespace quillet
