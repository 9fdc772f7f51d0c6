#include "app/model/clip.h"

#include "app/model/map_reading.h"
#include "app/util/logger.h"
#include "app/util/utf8.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace quillet {

namespace {

constexpr int kTextSlots = 7;
constexpr int kNumberSlots = 4;
constexpr quint16 kNumberBits = ((1u << kNumberSlots) - 1u) << kTextSlots;
// A text given as a map form's value from this size on is not copied: the
// block keeps the value, which already holds its UTF-8 bytes (for a clip from
// the cloud, the bytes the cloud kit keeps of the node). Smaller texts are
// copied, so that a clip stays one compact allocation that keeps no map alive.
constexpr qsizetype kSharedTextBytes = 64 * 1024;

// A text the block refers to instead of holding it.
struct SharedText {
  QCborValue owner;
  QByteArrayView bytes;  // inside owner
};

// What a block holds, as views into the caller's bytes, or for a text that
// comes as a map form's value, that value and its UTF-8 size.
struct BlockContent {
  std::array<std::optional<QByteArrayView>, kTextSlots> texts;
  std::array<const QCborValue*, kTextSlots> values{};
  std::array<qsizetype, kTextSlots> valueSizes{};
  std::array<std::optional<qint64>, kNumberSlots> numbers;

  bool has(int slot) const { return texts[slot] || values[slot]; }
  qsizetype size(int slot) const {
    return values[slot] ? valueSizes[slot] : texts[slot] ? texts[slot]->size() : 0;
  }
};

}  // namespace

// One heap allocation per clip: this header, then (only when one of them is
// set) the four image numbers, then the UTF-8 bytes of the texts back to back.
// A text clip, the common case, pays 36 bytes of header and its bytes. A large
// text given as a value takes only a pointer to its SharedText there. The
// block is never changed once made, so copies of a clip share it; the count is
// atomic because clips are built off the event loop by the database readers.
struct Clip::Block {
  std::atomic<int> refs{1};
  quint16 present = 0;            // bit per Slot
  quint16 shared = 0;             // bit per text slot held as a SharedText
  quint32 ends[kTextSlots] = {};  // end of each text in bytes()

  static constexpr std::size_t kNumbersOffset =
      (sizeof(std::atomic<int>) + 2 + 2 + sizeof(quint32) * kTextSlots + 7) / 8 * 8;

  static std::size_t bytesOffsetFor(quint16 present) {
    return (present & kNumberBits) ? kNumbersOffset + sizeof(qint64) * kNumberSlots : sizeof(Block);
  }
  bool hasNumbers() const { return (present & kNumberBits) != 0; }
  std::size_t bytesOffset() const { return bytesOffsetFor(present); }
  const char* raw() const { return reinterpret_cast<const char*>(this); }
  const char* bytes() const { return raw() + bytesOffset(); }

  QByteArrayView text(int slot) const {
    if (shared & (1u << slot)) return sharedText(slot)->bytes;
    const quint32 begin = slot == 0 ? 0 : ends[slot - 1];
    return QByteArrayView(bytes() + begin, ends[slot] - begin);
  }
  const SharedText* sharedText(int slot) const {
    SharedText* text;
    std::memcpy(&text, bytes() + (slot == 0 ? 0 : ends[slot - 1]), sizeof text);
    return text;
  }
  qint64 number(int index) const {
    qint64 value;
    std::memcpy(&value, raw() + kNumbersOffset + sizeof(qint64) * index, sizeof value);
    return value;
  }

  BlockContent content() const {
    BlockContent content;
    for (int i = 0; i < kTextSlots; ++i) {
      if (!(present & (1u << i))) continue;
      if (shared & (1u << i)) {
        // Handed on as the value, so that a changed copy shares it too.
        content.values[i] = &sharedText(i)->owner;
        content.valueSizes[i] = sharedText(i)->bytes.size();
      } else {
        content.texts[i] = text(i);
      }
    }
    for (int i = 0; i < kNumberSlots; ++i)
      if (present & (1u << (kTextSlots + i))) content.numbers[i] = number(i);
    return content;
  }

  // Null when every slot is null.
  static Block* make(const BlockContent& content) {
    quint16 present = 0;
    quint16 shared = 0;
    std::array<std::optional<QByteArrayView>, kTextSlots> sharedBytes;
    std::array<qsizetype, kTextSlots> sizes{};
    std::size_t textBytes = 0;
    for (int i = 0; i < kTextSlots; ++i) {
      if (!content.has(i)) continue;
      present |= 1u << i;
      sizes[i] = content.size(i);
      if (content.values[i] && sizes[i] >= kSharedTextBytes &&
          (sharedBytes[i] = map_reading::utf8InPlace(*content.values[i]))) {
        shared |= 1u << i;
        sizes[i] = sizeof(SharedText*);
      }
      textBytes += static_cast<std::size_t>(sizes[i]);
    }
    for (int i = 0; i < kNumberSlots; ++i)
      if (content.numbers[i]) present |= 1u << (kTextSlots + i);
    if (present == 0) return nullptr;
    // A QString holds fewer than 2^31 UTF-16 units, so one text fits, but
    // seven of them together might not fit the 32-bit offsets.
    if (textBytes > std::numeric_limits<quint32>::max())
      throw std::length_error("clip texts too large");

    const std::size_t offset = bytesOffsetFor(present);
    void* memory = ::operator new(offset + textBytes);
    Block* block = new (memory) Block;
    block->present = present;
    block->shared = shared;
    char* out = static_cast<char*>(memory);
    if (block->hasNumbers()) {
      for (int i = 0; i < kNumberSlots; ++i) {
        const qint64 value = content.numbers[i].value_or(0);
        std::memcpy(out + kNumbersOffset + sizeof(qint64) * i, &value, sizeof value);
      }
    }
    quint32 end = 0;
    for (int i = 0; i < kTextSlots; ++i) {
      const qsizetype size = sizes[i];
      if (shared & (1u << i)) {
        auto* text = new SharedText{*content.values[i], *sharedBytes[i]};
        std::memcpy(out + offset + end, &text, sizeof text);
      } else if (size > 0 && content.values[i]) {
        map_reading::writeUtf8(*content.values[i], out + offset + end);
      } else if (size > 0) {
        std::memcpy(out + offset + end, content.texts[i]->data(), static_cast<std::size_t>(size));
      }
      end += static_cast<quint32>(size);
      block->ends[i] = end;
    }
    return block;
  }

  static void retain(Block* block) {
    if (block) block->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(Block* block) {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      for (int i = 0; i < kTextSlots; ++i)
        if (block->shared & (1u << i)) delete block->sharedText(i);
      block->~Block();
      ::operator delete(block);
    }
  }
};

Clip::Text::Text(const char* utf8) {
  if (!utf8) return;
  kind_ = Kind::kUtf8;
  utf8_ = QByteArray(utf8);
}

Clip::Text::Text(const std::optional<QString>& text) {
  if (!text) return;
  kind_ = Kind::kUtf16;
  utf16_ = *text;
}

Clip::Text Clip::Text::fromUtf8(QByteArray bytes) {
  Text text;
  text.kind_ = Kind::kUtf8;
  text.utf8_ = std::move(bytes);
  return text;
}

Clip::Text Clip::Text::fromTextValue(QCborValue value) {
  Text text;
  text.kind_ = Kind::kTextValue;
  text.value_ = std::move(value);
  return text;
}

QByteArray Clip::Text::toUtf8() const {
  switch (kind_) {
    case Kind::kTextValue: {
      QByteArray bytes(map_reading::utf8Size(value_), Qt::Uninitialized);
      map_reading::writeUtf8(value_, bytes.data());
      return bytes;
    }
    case Kind::kNull:
      return {};
    case Kind::kUtf16:
      return encodeUtf8(utf16_);
    case Kind::kUtf8:
      if (utf8_.isValidUtf8()) return utf8_;
      return encodeUtf8(QString::fromUtf8(utf8_));
  }
  return {};
}

Clip::Clip(const Fields& fields) : payloadType_(fields.payloadType), safeBox_(fields.safeBox) {
  if (fields.favourite) {
    present_ |= kHasFavourite;
    favourite_ = *fields.favourite;
  }
  setNumber(kHasPriority, priority_, fields.priority);
  setNumber(kHasState, state_, fields.state);
  setNumber(kHasTimestamp, timestamp_, fields.timestamp);
  setNumber(kHasFolderId, folderId_, fields.folderId);

  const Text* texts[kTextSlots] = {&fields.content,
                                   &fields.tags,
                                   &fields.title,
                                   &fields.contentHash,
                                   &fields.imageId,
                                   &fields.imageStorageKey,
                                   &fields.imageThumbnailStorageKey};
  std::array<QByteArray, kTextSlots> encoded;
  BlockContent content;
  for (int i = 0; i < kTextSlots; ++i) {
    if (texts[i]->isNull()) continue;
    if (texts[i]->kind_ == Text::Kind::kTextValue) {
      // Written straight into the block: a large content is not held twice.
      content.values[i] = &texts[i]->value_;
      content.valueSizes[i] = map_reading::utf8Size(texts[i]->value_);
      continue;
    }
    encoded[i] = texts[i]->toUtf8();
    content.texts[i] = QByteArrayView(encoded[i]);
  }
  content.numbers = {fields.imageWidth, fields.imageHeight, fields.imageByteSize,
                     fields.imageThumbnailByteSize};
  block_ = Block::make(content);
}

Clip::Clip(const Clip& other)
    : block_(other.block_),
      priority_(other.priority_),
      state_(other.state_),
      timestamp_(other.timestamp_),
      folderId_(other.folderId_),
      payloadType_(other.payloadType_),
      present_(other.present_),
      favourite_(other.favourite_),
      safeBox_(other.safeBox_) {
  Block::retain(block_);
}

Clip::Clip(Clip&& other) noexcept : Clip() {
  *this = std::move(other);
}

Clip& Clip::operator=(const Clip& other) {
  if (this != &other) {
    Clip copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Clip& Clip::operator=(Clip&& other) noexcept {
  std::swap(block_, other.block_);
  priority_ = other.priority_;
  state_ = other.state_;
  timestamp_ = other.timestamp_;
  folderId_ = other.folderId_;
  payloadType_ = other.payloadType_;
  present_ = other.present_;
  favourite_ = other.favourite_;
  safeBox_ = other.safeBox_;
  return *this;
}

Clip::~Clip() {
  Block::release(block_);
}

std::optional<bool> Clip::favourite() const {
  return (present_ & kHasFavourite) ? std::optional<bool>(favourite_) : std::nullopt;
}

std::optional<QByteArrayView> Clip::utf8(Slot slot) const {
  if (!block_ || !(block_->present & (1u << slot))) return std::nullopt;
  return block_->text(slot);
}

std::optional<QString> Clip::text(Slot slot) const {
  const std::optional<QByteArrayView> bytes = utf8(slot);
  if (!bytes) return std::nullopt;
  return QString::fromUtf8(*bytes);
}

std::optional<qint64> Clip::blockNumber(Slot slot) const {
  if (!block_ || !(block_->present & (1u << slot))) return std::nullopt;
  return block_->number(slot - kTextSlots);
}

void Clip::setNumber(quint8 bit, qint64& field, const std::optional<qint64>& value) {
  if (value) {
    present_ |= bit;
    field = *value;
  } else {
    present_ &= static_cast<quint8>(~bit);
    field = 0;
  }
}

Clip Clip::copyWith(const Changes& changes) const {
  Clip copy(*this);
  if (changes.priority) copy.setNumber(kHasPriority, copy.priority_, changes.priority);
  if (changes.state) copy.setNumber(kHasState, copy.state_, changes.state);
  if (changes.timestamp) copy.setNumber(kHasTimestamp, copy.timestamp_, changes.timestamp);
  if (changes.payloadType) copy.payloadType_ = *changes.payloadType;
  copy.setNumber(kHasFolderId, copy.folderId_, changes.folderId.applyTo(folderId()));

  // The block is rebuilt only when one of its slots is given.
  const Update<QString>* textChanges[kTextSlots] = {nullptr,
                                                    nullptr,
                                                    &changes.title,
                                                    nullptr,
                                                    &changes.imageId,
                                                    &changes.imageStorageKey,
                                                    &changes.imageThumbnailStorageKey};
  const Update<qint64>* numberChanges[kNumberSlots] = {&changes.imageWidth, &changes.imageHeight,
                                                       &changes.imageByteSize,
                                                       &changes.imageThumbnailByteSize};
  bool blockChanged = changes.contentHash.has_value();
  for (const auto* change : textChanges) blockChanged |= change && change->isGiven();
  for (const auto* change : numberChanges) blockChanged |= change->isGiven();
  if (!blockChanged) return copy;

  BlockContent content = block_ ? block_->content() : BlockContent{};
  std::array<QByteArray, kTextSlots> encoded;
  auto setText = [&](int slot, const std::optional<QString>& value) {
    if (!value) {
      content.texts[slot].reset();
      return;
    }
    encoded[slot] = encodeUtf8(*value);
    content.texts[slot] = QByteArrayView(encoded[slot]);
  };
  for (int i = 0; i < kTextSlots; ++i)
    if (textChanges[i] && textChanges[i]->isGiven()) setText(i, textChanges[i]->value());
  if (changes.contentHash) setText(kContentHash, changes.contentHash);
  for (int i = 0; i < kNumberSlots; ++i)
    if (numberChanges[i]->isGiven()) content.numbers[i] = numberChanges[i]->value();

  Block* block = Block::make(content);  // before releasing: content views the old block
  Block::release(copy.block_);
  copy.block_ = block;
  return copy;
}

bool Clip::operator==(const Clip& other) const {
  if (present_ != other.present_ || payloadType_ != other.payloadType_ ||
      safeBox_ != other.safeBox_ || priority_ != other.priority_ || state_ != other.state_ ||
      timestamp_ != other.timestamp_ || folderId_ != other.folderId_ ||
      favourite_ != other.favourite_)
    return false;
  if (block_ == other.block_) return true;
  const quint16 present = block_ ? block_->present : 0;
  const quint16 otherPresent = other.block_ ? other.block_->present : 0;
  if (present != otherPresent) return false;
  for (int i = 0; i < kTextSlots; ++i)
    if ((present & (1u << i)) && block_->text(i) != other.block_->text(i)) return false;
  for (int i = 0; i < kNumberSlots; ++i)
    if ((present & (1u << (kTextSlots + i))) && block_->number(i) != other.block_->number(i))
      return false;
  return true;
}

std::optional<QSize> Clip::thumbnailSize(std::optional<qint64> width,
                                         std::optional<qint64> height) {
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  const qint64 longer = std::max(*width, *height);
  const double scale =
      longer <= kThumbnailMaxSide ? 1.0 : double(kThumbnailMaxSide) / double(longer);
  auto side = [scale](qint64 length) {
    const double scaled = std::round(double(length) * scale);  // halves away from zero
    return static_cast<int>(std::clamp(scaled, 1.0, double(kThumbnailMaxSide)));
  };
  return QSize(side(*width), side(*height));
}

namespace {

QString describe(const std::optional<QString>& text) {
  return text ? *text : QStringLiteral("null");
}
// Texts as log lines show them: a large clip does not make a large line.
QString describeText(const std::optional<QByteArrayView>& utf8) {
  return utf8 ? textForLog(*utf8) : QStringLiteral("null");
}
QString describe(const std::optional<qint64>& number) {
  return number ? QString::number(*number) : QStringLiteral("null");
}
QString describe(const std::optional<bool>& flag) {
  if (!flag) return QStringLiteral("null");
  return *flag ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString Clip::toString() const {
  return u"Clip(content: " % describeText(utf8(kContent)) % u", payloadType: " %
         QString::number(payloadType_) % u", imageId: " % describe(imageId()) % u", favourite: " %
         describe(favourite()) % u", priority: " % describe(priority()) % u", state: " %
         describe(state()) % u", tags: " % describeText(utf8(kTags)) % u", timestamp: " %
         describe(timestamp()) % u", safeBox: " % describe(std::optional<bool>(safeBox_)) %
         u", folderId: " % describe(folderId()) % u", title: " % describeText(utf8(kTitle)) %
         u", contentHash: " % describe(contentHash()) % u")";
}

}  // namespace quillet
