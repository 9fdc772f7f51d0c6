#include "app/model/clip.h"

#include "app/model/map_reading.h"
#include "app/util/logger.h"
#include "app/util/utf8.h"

#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace quillet {

namespace {

constexpr int kTextSlots = 7;
constexpr int kNumberSlots = 7;
constexpr quint16 kTextBits = (1u << kTextSlots) - 1u;
constexpr quint16 kNumberBits = ((1u << kNumberSlots) - 1u) << kTextSlots;
// In a block's present bits: the content hash is kept as 16 bytes.
constexpr quint16 kRawHashBit = 1u << (kTextSlots + kNumberSlots);
constexpr int kHashDigits = 32;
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
constexpr int kRawHashSize = kHashDigits / 2;

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// The 16 bytes of a hash written as 32 lower-case hex digits; false for any
// other text, which is kept as it is so that it reads back unchanged.
bool decodeHash(QByteArrayView hex, char* out) {
  if (hex.size() != kHashDigits) return false;
  for (int i = 0; i < kRawHashSize; ++i) {
    const int high = hexValue(hex[2 * i]);
    const int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<char>(high << 4 | low);
  }
  return true;
}

QByteArray encodeHash(QByteArrayView raw) {
  return raw.toByteArray().toHex();
}

// What a block holds, as views into the caller's bytes, or for a text that
// comes as a map form's value, that value and its UTF-8 size. rawHash: the
// content hash's view holds the 16 bytes of a hash (read from a block).
struct BlockContent {
  std::array<std::optional<QByteArrayView>, kTextSlots> texts;
  std::array<const QCborValue*, kTextSlots> values{};
  std::array<qsizetype, kTextSlots> valueSizes{};
  std::array<std::optional<qint64>, kNumberSlots> numbers;
  bool rawHash = false;

  bool has(int slot) const { return texts[slot] || values[slot]; }
  qsizetype size(int slot) const {
    return values[slot] ? valueSizes[slot] : texts[slot] ? texts[slot]->size() : 0;
  }
};

}  // namespace

// One heap allocation per clip: this header, then the 16 bytes of a content
// hash kept raw, then the end of each other present text in bytes(), then the
// present numbers (image numbers and the rare wide priority, state or
// payloadType), then the bytes of the texts back to back. A text clip, the
// common case, pays 8 bytes of header, 16 of hash, 4 of end and the bytes of
// its text. A large text given as a value takes only a pointer to its
// SharedText there. The block is never changed once made, so copies of a clip
// share it; the count is atomic because clips are built off the event loop by
// the database readers.
struct Clip::Block {
  std::atomic<int> refs{1};
  quint16 present = 0;  // bit per Slot, and kRawHashBit
  quint16 shared = 0;   // bit per text slot held as a SharedText

  static bool hasRawHash(quint16 present) { return (present & kRawHashBit) != 0; }
  // The texts that have an end: all present ones but a raw hash.
  static quint16 endBits(quint16 present) {
    return present & kTextBits & ~(hasRawHash(present) ? 1u << kContentHash : 0u);
  }
  static std::size_t endsOffsetFor(quint16 present) {
    return sizeof(Block) + (hasRawHash(present) ? kRawHashSize : 0);
  }
  static std::size_t numbersOffsetFor(quint16 present) {
    return endsOffsetFor(present) + sizeof(quint32) * std::popcount(unsigned(endBits(present)));
  }
  static std::size_t bytesOffsetFor(quint16 present) {
    return numbersOffsetFor(present) +
           sizeof(qint64) * std::popcount(unsigned(present & kNumberBits));
  }
  // The position of slot among the present slots of its kind.
  int rank(int slot, quint16 kindBits) const {
    return std::popcount(unsigned(kindBits & ((1u << slot) - 1u)));
  }
  const char* raw() const { return reinterpret_cast<const char*>(this); }
  const char* bytes() const { return raw() + bytesOffsetFor(present); }
  quint32 end(int index) const {
    quint32 value;
    std::memcpy(&value, raw() + endsOffsetFor(present) + sizeof(quint32) * index, sizeof value);
    return value;
  }

  // The stored bytes of a present text slot (for a raw hash, its 16 bytes).
  quint32 begin(int slot) const {
    const int index = rank(slot, endBits(present));
    return index == 0 ? 0 : end(index - 1);
  }
  QByteArrayView text(int slot) const {
    if (slot == kContentHash && hasRawHash(present))
      return QByteArrayView(raw() + sizeof(Block), kRawHashSize);
    if (shared & (1u << slot)) return sharedText(slot)->bytes;
    const quint32 first = begin(slot);
    return QByteArrayView(bytes() + first, end(rank(slot, endBits(present))) - first);
  }
  const SharedText* sharedText(int slot) const {
    SharedText* text;
    std::memcpy(&text, bytes() + begin(slot), sizeof text);
    return text;
  }
  // A present number slot.
  qint64 number(int slot) const {
    qint64 value;
    std::memcpy(
        &value,
        raw() + numbersOffsetFor(present) + sizeof(qint64) * rank(slot, present & kNumberBits),
        sizeof value);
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
      if (present & (1u << (kTextSlots + i))) content.numbers[i] = number(kTextSlots + i);
    content.rawHash = (present & kRawHashBit) != 0;
    return content;
  }

  // Null when every slot is null.
  static Block* make(const BlockContent& content) {
    quint16 present = 0;
    quint16 shared = 0;
    std::array<std::optional<QByteArrayView>, kTextSlots> sharedBytes;
    std::array<qsizetype, kTextSlots> sizes{};
    std::size_t textBytes = 0;
    char hash[kRawHashSize];
    bool rawHash = content.rawHash;
    if (!rawHash && content.texts[kContentHash] && !content.values[kContentHash])
      rawHash = decodeHash(*content.texts[kContentHash], hash);
    else if (rawHash)
      std::memcpy(hash, content.texts[kContentHash]->data(), kRawHashSize);
    for (int i = 0; i < kTextSlots; ++i) {
      if (!content.has(i)) continue;
      present |= 1u << i;
      if (i == kContentHash && rawHash) continue;  // at its own place, without an end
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
    if (rawHash) present |= kRawHashBit;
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
    char* number = out + numbersOffsetFor(present);
    for (const std::optional<qint64>& value : content.numbers) {
      if (!value) continue;
      std::memcpy(number, &*value, sizeof(qint64));
      number += sizeof(qint64);
    }
    quint32 end = 0;
    if (rawHash) std::memcpy(out + sizeof(Block), hash, kRawHashSize);
    char* ends = out + endsOffsetFor(present);
    for (int i = 0; i < kTextSlots; ++i) {
      if (!content.has(i) || (i == kContentHash && rawHash)) continue;
      const qsizetype bytes = sizes[i];
      if (shared & (1u << i)) {
        auto* text = new SharedText{*content.values[i], *sharedBytes[i]};
        std::memcpy(out + offset + end, &text, sizeof text);
      } else if (content.values[i]) {
        map_reading::writeUtf8(*content.values[i], out + offset + end);
      } else if (bytes > 0) {
        std::memcpy(out + offset + end, content.texts[i]->data(), static_cast<std::size_t>(bytes));
      }
      end += static_cast<quint32>(bytes);
      std::memcpy(ends, &end, sizeof end);
      ends += sizeof end;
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

// The list holds a Clip for every listed clip.
static_assert(sizeof(Clip) <= 32);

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

template <typename Narrow>
std::optional<qint64> Clip::setNarrow(quint8 bit, quint8 inBlockBit, Narrow& field,
                                      const std::optional<qint64>& value) {
  present_ &= static_cast<quint8>(~(bit | inBlockBit));
  field = 0;
  if (!value) return std::nullopt;
  present_ |= bit;
  if (*value >= std::numeric_limits<Narrow>::min() &&
      *value <= std::numeric_limits<Narrow>::max()) {
    field = static_cast<Narrow>(*value);
    return std::nullopt;
  }
  present_ |= inBlockBit;
  return value;
}

Clip::Clip(const Fields& fields) : safeBox_(fields.safeBox) {
  if (fields.favourite) {
    present_ |= kHasFavourite;
    favourite_ = *fields.favourite;
  }
  BlockContent content;
  content.numbers[kWidePriority - kTextSlots] =
      setNarrow(kHasPriority, kPriorityInBlock, priority_, fields.priority);
  content.numbers[kWideState - kTextSlots] =
      setNarrow(kHasState, kStateInBlock, state_, fields.state);
  content.numbers[kWidePayloadType - kTextSlots] =
      setNarrow(0, kPayloadTypeInBlock, payloadType_, fields.payloadType);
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
  for (int i = 0; i < kTextSlots; ++i) {
    if (texts[i]->isNull()) continue;
    // The hash is read as bytes, to be kept as 16 bytes when it is one.
    if (texts[i]->kind_ == Text::Kind::kTextValue && i != kContentHash) {
      // Written straight into the block: a large content is not held twice.
      content.values[i] = &texts[i]->value_;
      content.valueSizes[i] = map_reading::utf8Size(texts[i]->value_);
      continue;
    }
    encoded[i] = texts[i]->toUtf8();
    content.texts[i] = QByteArrayView(encoded[i]);
  }
  content.numbers[kImageWidth - kTextSlots] = fields.imageWidth;
  content.numbers[kImageHeight - kTextSlots] = fields.imageHeight;
  content.numbers[kImageByteSize - kTextSlots] = fields.imageByteSize;
  content.numbers[kImageThumbnailByteSize - kTextSlots] = fields.imageThumbnailByteSize;
  block_ = Block::make(content);
}

Clip::Clip(const Clip& other)
    : block_(other.block_),
      timestamp_(other.timestamp_),
      folderId_(other.folderId_),
      priority_(other.priority_),
      state_(other.state_),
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
  if (slot == kContentHash && (block_->present & kRawHashBit))
    return QString::fromLatin1(encodeHash(*bytes));
  return QString::fromUtf8(*bytes);
}

std::optional<QByteArray> Clip::contentHashUtf8() const {
  const std::optional<QByteArrayView> stored = utf8(kContentHash);
  if (!stored) return std::nullopt;
  if (block_->present & kRawHashBit) return encodeHash(*stored);
  return stored->toByteArray();
}

std::optional<qint64> Clip::blockNumber(Slot slot) const {
  if (!block_ || !(block_->present & (1u << slot))) return std::nullopt;
  return block_->number(slot);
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
  // A wide value given or replaced changes the block.
  bool blockChanged = false;
  std::array<std::optional<std::optional<qint64>>, 3> wide;
  auto narrow = [&](auto& field, quint8 bit, quint8 inBlockBit, int index,
                    const std::optional<qint64>& value) {
    if (!value) return;
    wide[index] = copy.setNarrow(bit, inBlockBit, field, value);
    blockChanged |= wide[index]->has_value() || (present_ & inBlockBit);
  };
  narrow(copy.priority_, kHasPriority, kPriorityInBlock, 0, changes.priority);
  narrow(copy.state_, kHasState, kStateInBlock, 1, changes.state);
  narrow(copy.payloadType_, 0, kPayloadTypeInBlock, 2, changes.payloadType);
  if (changes.timestamp) copy.setNumber(kHasTimestamp, copy.timestamp_, changes.timestamp);
  copy.setNumber(kHasFolderId, copy.folderId_, changes.folderId.applyTo(folderId()));

  // The block is rebuilt only when one of its slots is given.
  const Update<QString>* textChanges[kTextSlots] = {nullptr,
                                                    nullptr,
                                                    &changes.title,
                                                    nullptr,
                                                    &changes.imageId,
                                                    &changes.imageStorageKey,
                                                    &changes.imageThumbnailStorageKey};
  const Update<qint64>* numberChanges[] = {&changes.imageWidth, &changes.imageHeight,
                                           &changes.imageByteSize, &changes.imageThumbnailByteSize};
  blockChanged |= changes.contentHash.has_value();
  for (const auto* change : textChanges) blockChanged |= change && change->isGiven();
  for (const auto* change : numberChanges) blockChanged |= change->isGiven();
  if (!blockChanged) return copy;

  BlockContent content = block_ ? block_->content() : BlockContent{};
  std::array<QByteArray, kTextSlots> encoded;
  auto setText = [&](int slot, const std::optional<QString>& value) {
    if (!value) {
      content.texts[slot].reset();
    } else {
      encoded[slot] = encodeUtf8(*value);
      content.texts[slot] = QByteArrayView(encoded[slot]);
    }
    if (slot == kContentHash) content.rawHash = false;
  };
  for (int i = 0; i < kTextSlots; ++i)
    if (textChanges[i] && textChanges[i]->isGiven()) setText(i, textChanges[i]->value());
  if (changes.contentHash) setText(kContentHash, changes.contentHash);
  for (std::size_t i = 0; i < std::size(numberChanges); ++i)
    if (numberChanges[i]->isGiven()) content.numbers[i] = numberChanges[i]->value();
  for (std::size_t i = 0; i < wide.size(); ++i)
    if (wide[i]) content.numbers[kWidePriority - kTextSlots + i] = *wide[i];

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
  for (int i = kTextSlots; i < kTextSlots + kNumberSlots; ++i)
    if ((present & (1u << i)) && block_->number(i) != other.block_->number(i)) return false;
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
         QString::number(payloadType()) % u", imageId: " % describe(imageId()) % u", favourite: " %
         describe(favourite()) % u", priority: " % describe(priority()) % u", state: " %
         describe(state()) % u", tags: " % describeText(utf8(kTags)) % u", timestamp: " %
         describe(timestamp()) % u", safeBox: " % describe(std::optional<bool>(safeBox_)) %
         u", folderId: " % describe(folderId()) % u", title: " % describeText(utf8(kTitle)) %
         u", contentHash: " % describe(contentHash()) % u")";
}

}  // namespace quillet
