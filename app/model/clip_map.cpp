// The map form of a clip: what a device writes into the clip's cloud node and
// reads back from it.
#include "app/model/clip.h"

#include "app/model/clip_priority.h"
#include "app/model/map_reading.h"
#include "cloud/json.h"

#include <QCborValue>

namespace quillet {

namespace {

// Each orNull overload turns a missing value into an explicit CBOR null, so toMap writes every key
// even when its field is null.
QCborValue orNull(const std::optional<QString>& text) {
  return text ? QCborValue(*text) : QCborValue(nullptr);
}
QCborValue orNull(const std::optional<qint64>& number) {
  return number ? QCborValue(*number) : QCborValue(nullptr);
}
QCborValue orNull(const std::optional<bool>& flag) {
  return flag ? QCborValue(*flag) : QCborValue(nullptr);
}

// A null text and an empty text both count as absent here.
bool isNonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// The first of `candidates` that is a non-empty text.
std::optional<QString> firstNonEmpty(
    std::initializer_list<const std::optional<QString>*> candidates) {
  // Returns the first candidate that is non-empty, in the order given. For example, imageId "" and
  // imageHash "h1" give "h1". When every candidate is null or empty the result is std::nullopt, so
  // an empty text is never kept.
  for (const auto* candidate : candidates)
    if (isNonEmpty(*candidate)) return *candidate;
  return std::nullopt;
}

// payloadType may arrive as an integer or as a real number, so both 1 and 1.0 count. A text "1"
// does not count.
bool equalsOne(const QCborValue& value) {
  return (value.isInteger() && value.toInteger() == 1) ||
         (value.isDouble() && value.toDouble() == 1.0);
}

}  // namespace

QCborMap Clip::toMap() const {
  // Each getter decodes on every call, so values used more than once are read once here.
  const bool image = isImage();
  const std::optional<QString> imageIdText = imageId();
  const std::optional<QString> hash = contentHash();
  const std::optional<QString> storageKey = imageStorageKey();
  const std::optional<QString> thumbnailKey = imageThumbnailStorageKey();
  const std::optional<qint64> thumbnailBytes = imageThumbnailByteSize();
  // std::nullopt when width or height is missing or not positive; thumbnailWidth and
  // thumbnailHeight are then null.
  const std::optional<QSize> thumbnail = thumbnailSize(imageWidth(), imageHeight());
  const QCborValue nullValue(nullptr);

  QCborMap map;
  // The order of these inserts is the fixed key order of the map form, so a new key must not be
  // placed between existing ones.
  map.insert(QLatin1StringView("content"), orNull(content()));
  map.insert(QLatin1StringView("favourite"), orNull(favourite()));
  map.insert(QLatin1StringView("priority"), orNull(priority()));
  map.insert(QLatin1StringView("state"), orNull(state()));
  map.insert(QLatin1StringView("tags"), orNull(tags()));
  map.insert(QLatin1StringView("timestamp"), orNull(timestamp()));
  // safeBox, payloadType and contentType are never written as null.
  map.insert(QLatin1StringView("safeBox"), safeBox_);
  map.insert(QLatin1StringView("folderId"), orNull(folderId()));
  map.insert(QLatin1StringView("title"), orNull(title()));
  map.insert(QLatin1StringView("contentHash"), orNull(hash));
  map.insert(QLatin1StringView("payloadType"), payloadType());
  // fromMap treats either payloadType 1 or contentType "image" as marking an image clip.
  map.insert(QLatin1StringView("contentType"),
             image ? QStringLiteral("image") : QStringLiteral("text"));
  map.insert(QLatin1StringView("imageId"), orNull(imageIdText));
  // For an image, imageHash is imageId, or contentHash when imageId is null. An empty imageId is
  // still taken, because only null is tested. For a text clip, imageHash is always null.
  map.insert(QLatin1StringView("imageHash"),
             image ? orNull(imageIdText ? imageIdText : hash) : nullValue);
  map.insert(QLatin1StringView("imageStorageKey"), orNull(storageKey));
  // imagePath repeats imageStorageKey and thumbnailPath repeats imageThumbnailStorageKey. fromMap
  // uses the first of each pair that is non-empty.
  map.insert(QLatin1StringView("imagePath"), orNull(storageKey));
  map.insert(QLatin1StringView("imageThumbnailStorageKey"), orNull(thumbnailKey));
  map.insert(QLatin1StringView("thumbnailPath"), orNull(thumbnailKey));
  map.insert(QLatin1StringView("imageMimeType"),
             image ? QCborValue(QStringLiteral("image/webp")) : nullValue);
  map.insert(QLatin1StringView("imageWidth"), orNull(imageWidth()));
  map.insert(QLatin1StringView("imageHeight"), orNull(imageHeight()));
  map.insert(QLatin1StringView("imageByteSize"), orNull(imageByteSize()));
  // From the thumbnailSize rule, a 1000 x 500 image gives 320 x 160.
  map.insert(QLatin1StringView("thumbnailWidth"),
             thumbnail ? QCborValue(thumbnail->width()) : nullValue);
  map.insert(QLatin1StringView("thumbnailHeight"),
             thumbnail ? QCborValue(thumbnail->height()) : nullValue);
  map.insert(QLatin1StringView("imageThumbnailByteSize"), orNull(thumbnailBytes));
  // imageThumbnailByteSize and thumbnailByteSize always carry the same value.
  map.insert(QLatin1StringView("thumbnailByteSize"), orNull(thumbnailBytes));
  return map;
}

QString Clip::toJson() const {
  return QString::fromUtf8(cloud::toJson(toMap()));
}

Clip Clip::fromMap(const QCborMap& map) {
  using namespace map_reading;
  // Either key alone makes the clip an image. toString() of a non-text contentType gives an empty
  // string, so it is not an image and does not throw.
  const bool image =
      equalsOne(map.value(QLatin1StringView("payloadType"))) ||
      map.value(QLatin1StringView("contentType")).toString() == QLatin1StringView("image");

  // Every value is read, and so checked, even where an earlier key wins.
  const auto contentValue = textValueOrNull(map, QLatin1StringView("content"));
  const auto favourite = boolOrNull(map, QLatin1StringView("favourite"));
  const auto priority = numberOrNull(map, QLatin1StringView("priority"));
  const auto state = integerOrNull(map, QLatin1StringView("state"));
  const auto tags = textOrNull(map, QLatin1StringView("tags"));
  const auto timestamp = numberOrNull(map, QLatin1StringView("timestamp"));
  const auto safeBox = boolOrNull(map, QLatin1StringView("safeBox"));
  const auto folderId = numberOrNull(map, QLatin1StringView("folderId"));
  const auto title = textOrNull(map, QLatin1StringView("title"));
  const auto contentHash = textOrNull(map, QLatin1StringView("contentHash"));
  const auto payloadType = numberOrNull(map, QLatin1StringView("payloadType"));
  const auto imageIdValue = textOrNull(map, QLatin1StringView("imageId"));
  const auto imageHash = textOrNull(map, QLatin1StringView("imageHash"));
  const auto imageStorageKey = textOrNull(map, QLatin1StringView("imageStorageKey"));
  const auto imagePath = textOrNull(map, QLatin1StringView("imagePath"));
  const auto thumbnailKey = textOrNull(map, QLatin1StringView("imageThumbnailStorageKey"));
  const auto thumbnailPath = textOrNull(map, QLatin1StringView("thumbnailPath"));
  const auto imageWidth = numberOrNull(map, QLatin1StringView("imageWidth"));
  const auto imageHeight = numberOrNull(map, QLatin1StringView("imageHeight"));
  const auto imageByteSize = numberOrNull(map, QLatin1StringView("imageByteSize"));
  const auto thumbnailBytes = numberOrNull(map, QLatin1StringView("imageThumbnailByteSize"));
  const auto olderThumbnailBytes = numberOrNull(map, QLatin1StringView("thumbnailByteSize"));

  // Only an image may fall back to contentHash for its imageId. A text clip takes imageId or
  // imageHash, or null.
  const std::optional<QString> imageId =
      image ? firstNonEmpty({&imageIdValue, &imageHash, &contentHash})
            : firstNonEmpty({&imageIdValue, &imageHash});
  // The content value is handed over as it is, so its UTF-8 bytes can be shared rather than
  // decoded.
  Clip::Text content = contentValue ? Clip::Text::fromTextValue(*contentValue) : Clip::Text();
  // An image with missing or empty content gets a made-up text. For example, imageId "abc" gives
  // "image:abc", and no imageId gives "image:".
  if (image && (!contentValue || utf8Size(*contentValue) == 0))
    content = Clip::Text(QString(QStringLiteral("image:") + imageId.value_or(QString())));

  // A missing priority becomes ClipPriority::kNormal and a missing safeBox becomes false, while
  // favourite, state and timestamp stay null. payloadType is forced to 1 for an image even when
  // the map says 0 with contentType "image". The thumbnail byte size falls back to the older key
  // only when the newer one is null, not when it is zero.
  return Clip({
      .content = content,
      .favourite = favourite,
      .priority = priority.value_or(ClipPriority::kNormal),
      .state = state,
      .tags = tags,
      .timestamp = timestamp,
      .safeBox = safeBox.value_or(false),
      .folderId = folderId,
      .title = title,
      .contentHash = contentHash,
      .payloadType = image ? kPayloadImage : payloadType.value_or(kPayloadText),
      .imageId = imageId,
      .imageStorageKey = firstNonEmpty({&imageStorageKey, &imagePath}),
      .imageThumbnailStorageKey = firstNonEmpty({&thumbnailKey, &thumbnailPath}),
      .imageWidth = imageWidth,
      .imageHeight = imageHeight,
      .imageByteSize = imageByteSize,
      .imageThumbnailByteSize = thumbnailBytes ? thumbnailBytes : olderThumbnailBytes,
  });
}

}  // namespace quillet
