// Clip: the record of one history item, a copied text or a copied image.
//
// A clip is an immutable value. Screens and sync never change a clip in place:
// they build a changed copy with copyWith() and write it back through the clip
// store. The map form (toMap/fromMap) is also the content of the clip's
// node in the cloud database, so its keys and their order are fixed.
//
// Identity: a clip is found by its content, never by a key. A Clip value never
// carries the key of a stored record: id() is always the automatic-key marker,
// whichever way the clip was made (built, read from a map or from the local
// database, copied). Two clips are therefore equal (operator==) exactly when
// all their data fields are equal; that is the "same data" test.
//
// Memory: the clip list holds every listed clip in memory, so a clip is kept
// small. The texts are stored as UTF-8 in one shared, immutable heap block
// together with the rarely set image numbers; copies share that block. A large
// text read from a map form is not copied into it: the block keeps the map's
// value, whose UTF-8 bytes it shares (a clip from the cloud shares them with
// the cloud kit's copy of its node). The getters decode on every call;
// contentUtf8() reads the stored bytes without copying them. A content hash of 32 lower-case hex
// digits (what generateMd5 gives) is kept as its 16 bytes; any other hash text is kept as it is.
// priority is kept in 16 bits and state and payloadType in 8 inside the
// clip; a value that does not fit goes to the block instead, so every 64-bit
// value is still kept.
//
// Texts: a clip keeps any text exactly, NUL characters included, except that an
// unpaired UTF-16 surrogate, which has no UTF-8 form, is kept as U+FFFD (the
// same rule as generateMd5, so a text clip's stored content hashes to its
// contentHash).
#pragma once

#include "app/model/auto_key.h"
#include "app/model/update.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborValue>
#include <QSize>
#include <QString>

#include <cstddef>
#include <optional>

namespace quillet {

class Clip {
 public:
  // payloadType values.
  static constexpr qint64 kPayloadText = 0;
  static constexpr qint64 kPayloadImage = 1;
  // Longer side of a thumbnail, in pixels.
  static constexpr qint64 kThumbnailMaxSide = 320;

  // A nullable text handed to a clip: null, a QString, or UTF-8 bytes (for
  // callers that already hold the bytes, such as the local database; bytes
  // that are not valid UTF-8 are decoded with U+FFFD for each bad sequence).
  // For large texts, QByteArray::fromRawData() avoids a copy before the clip
  // makes its own.
  class Text {
   public:
    Text() = default;
    Text(std::nullopt_t) {}
    Text(std::nullptr_t) {}
    Text(const QString& text) : kind_(Kind::kUtf16), utf16_(text) {}
    Text(const char* utf8);
    Text(const std::optional<QString>& text);
    static Text fromUtf8(QByteArray bytes);
    // A text value of a map form (isString()), whose UTF-8 bytes the clip
    // takes straight from it; a large one the clip keeps and shares (see
    // Memory above).
    static Text fromTextValue(QCborValue value);

    bool isNull() const { return kind_ == Kind::kNull; }
    // The UTF-8 form that the clip stores (empty for null).
    QByteArray toUtf8() const;

   private:
    friend class Clip;
    enum class Kind { kNull, kUtf16, kUtf8, kTextValue };
    Kind kind_ = Kind::kNull;
    QString utf16_;
    QByteArray utf8_;
    QCborValue value_;
  };

  // Everything a new clip can be given, in the order of the fields. Fields not
  // given take the defaults written here:
  //   Clip clip({.content = text, .favourite = false, .priority = 10, .state = 0});
  struct Fields {
    Text content;
    std::optional<bool> favourite;
    std::optional<qint64> priority;
    std::optional<qint64> state;
    Text tags;
    std::optional<qint64> timestamp;
    bool safeBox = false;
    std::optional<qint64> folderId;
    Text title;
    Text contentHash;
    qint64 payloadType = kPayloadText;
    Text imageId;
    Text imageStorageKey;
    Text imageThumbnailStorageKey;
    std::optional<qint64> imageWidth;
    std::optional<qint64> imageHeight;
    std::optional<qint64> imageByteSize;
    std::optional<qint64> imageThumbnailByteSize;
  };

  // The arguments of copyWith(), in the order of the fields. Two kinds:
  // - std::optional (priority, state, timestamp, contentHash, payloadType): a
  //   value replaces the field; std::nullopt or not given keeps it, so these
  //   five can never be made null by a copy;
  // - Update (the others): see update.h; nullptr makes the field null.
  // content, favourite, tags and safeBox cannot be changed: a changed text is a
  // different clip.
  //   clip.copyWith({.priority = 1, .title = nullptr});
  struct Changes {
    std::optional<qint64> priority;
    std::optional<qint64> state;
    std::optional<qint64> timestamp;
    Update<qint64> folderId;
    Update<QString> title;
    std::optional<QString> contentHash;
    std::optional<qint64> payloadType;
    Update<QString> imageId;
    Update<QString> imageStorageKey;
    Update<QString> imageThumbnailStorageKey;
    Update<qint64> imageWidth;
    Update<qint64> imageHeight;
    Update<qint64> imageByteSize;
    Update<qint64> imageThumbnailByteSize;
  };

  // A clip with every field at its default.
  Clip() = default;
  explicit Clip(const Fields& fields);
  Clip(const Clip& other);
  Clip(Clip&& other) noexcept;
  Clip& operator=(const Clip& other);
  Clip& operator=(Clip&& other) noexcept;
  ~Clip();

  // Always the automatic-key marker (see the top of this file).
  qint64 id() const { return kAutoKeyMarker; }
  std::optional<QString> content() const { return text(kContent); }
  std::optional<bool> favourite() const;
  std::optional<qint64> priority() const {
    return narrowNumber(kHasPriority, kPriorityInBlock, kWidePriority, priority_);
  }
  std::optional<qint64> state() const {
    return narrowNumber(kHasState, kStateInBlock, kWideState, state_);
  }
  std::optional<QString> tags() const { return text(kTags); }
  std::optional<qint64> timestamp() const { return number(kHasTimestamp, timestamp_); }
  bool safeBox() const { return safeBox_; }
  std::optional<qint64> folderId() const { return number(kHasFolderId, folderId_); }
  std::optional<QString> title() const { return text(kTitle); }
  std::optional<QString> contentHash() const { return text(kContentHash); }
  qint64 payloadType() const {
    return (present_ & kPayloadTypeInBlock) ? *blockNumber(kWidePayloadType) : payloadType_;
  }
  std::optional<QString> imageId() const { return text(kImageId); }
  std::optional<QString> imageStorageKey() const { return text(kImageStorageKey); }
  std::optional<QString> imageThumbnailStorageKey() const {
    return text(kImageThumbnailStorageKey);
  }
  std::optional<qint64> imageWidth() const { return blockNumber(kImageWidth); }
  std::optional<qint64> imageHeight() const { return blockNumber(kImageHeight); }
  std::optional<qint64> imageByteSize() const { return blockNumber(kImageByteSize); }
  std::optional<qint64> imageThumbnailByteSize() const {
    return blockNumber(kImageThumbnailByteSize);
  }
  // True exactly when payloadType is 1.
  bool isImage() const { return payloadType_ == kPayloadImage; }

  // The stored UTF-8 bytes of content, title and tags, without a copy. The
  // view stays valid while this clip (or a copy sharing its texts) lives.
  std::optional<QByteArrayView> contentUtf8() const { return utf8(kContent); }
  std::optional<QByteArrayView> titleUtf8() const { return utf8(kTitle); }
  std::optional<QByteArrayView> tagsUtf8() const { return utf8(kTags); }
  // The UTF-8 bytes of contentHash (a hash kept as its 16 bytes is written
  // out as hex digits again, so this may allocate).
  std::optional<QByteArray> contentHashUtf8() const;

  // A new clip: every field from this one except those given (see Changes).
  Clip copyWith(const Changes& changes) const;

  // The 26 entries of the map form, in their fixed order; every key present,
  // absent values null.
  QCborMap toMap() const;
  // The JSON text of toMap(), keys in the same order, null written as null.
  QString toJson() const;
  // Builds a clip from a map form, also one written by older versions (older
  // key names, missing keys). Throws TypeError, whose message names the key,
  // when a value has the wrong kind or a real number cannot be truncated to a
  // 64-bit integer.
  static Clip fromMap(const QCborMap& map);
  // "Clip(content: ..., payloadType: ..., ...)": one line for diagnostics;
  // long texts are cut (textForLog, app/util/logger.h).
  QString toString() const;

  // The size of the thumbnail of an image of width x height pixels: longer side
  // at most 320, each side rounded half away from zero and kept in 1..320.
  // std::nullopt when either is missing or not positive.
  static std::optional<QSize> thumbnailSize(std::optional<qint64> width,
                                            std::optional<qint64> height);

  // Compares every field (id is the same in every clip).
  bool operator==(const Clip& other) const;

 private:
  struct Block;
  // Slots of the shared block: the texts, then the image numbers.
  enum Slot {
    kContent,
    kTags,
    kTitle,
    kContentHash,
    kImageId,
    kImageStorageKey,
    kImageThumbnailStorageKey,
    kImageWidth,
    kImageHeight,
    kImageByteSize,
    kImageThumbnailByteSize,
    // priority, state and payloadType when they do not fit the clip's fields.
    kWidePriority,
    kWideState,
    kWidePayloadType,
  };
  // Bits of present_ for the nullable fields kept inline.
  enum : quint8 {
    kHasFavourite = 1,
    kHasPriority = 2,
    kHasState = 4,
    kHasTimestamp = 8,
    kHasFolderId = 16,
    // The value is in the block's slot of the same name.
    kPriorityInBlock = 32,
    kStateInBlock = 64,
    kPayloadTypeInBlock = 128,
  };

  std::optional<QByteArrayView> utf8(Slot slot) const;
  std::optional<QString> text(Slot slot) const;
  std::optional<qint64> blockNumber(Slot slot) const;
  std::optional<qint64> number(quint8 bit, qint64 value) const {
    return (present_ & bit) ? std::optional<qint64>(value) : std::nullopt;
  }
  std::optional<qint64> narrowNumber(quint8 bit, quint8 inBlockBit, Slot slot, qint32 value) const {
    if (!(present_ & bit)) return std::nullopt;
    return (present_ & inBlockBit) ? blockNumber(slot) : std::optional<qint64>(value);
  }
  void setNumber(quint8 bit, qint64& field, const std::optional<qint64>& value);
  // Keeps value in field when it fits, else marks it as kept in the block;
  // gives the value the block must then hold.
  template <typename Narrow>
  std::optional<qint64> setNarrow(quint8 bit, quint8 inBlockBit, Narrow& field,
                                  const std::optional<qint64>& value);

  // Shared and never changed once made; null when every slot is null.
  Block* block_ = nullptr;
  qint64 timestamp_ = 0;
  qint64 folderId_ = 0;
  qint16 priority_ = 0;
  qint8 state_ = 0;
  qint8 payloadType_ = kPayloadText;
  quint8 present_ = 0;
  bool favourite_ = false;
  bool safeBox_ = false;
};

}  // namespace quillet
