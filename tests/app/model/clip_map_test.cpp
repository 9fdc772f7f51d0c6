// The map form of a clip: toMap, toJson, fromMap and their round trip.
#include "app/model/clip.h"
#include "app/model/map_reading.h"
#include "core/errors.h"
#include "tests/app/model/printers.h"

#include <QCborArray>
#include <QCborValue>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace quillet {
namespace {

// clang-format off
const QStringList kKeys = {
    "content", "favourite", "priority", "state", "tags", "timestamp", "safeBox", "folderId",
    "title", "contentHash", "payloadType", "contentType", "imageId", "imageHash",
    "imageStorageKey", "imagePath", "imageThumbnailStorageKey", "thumbnailPath", "imageMimeType",
    "imageWidth", "imageHeight", "imageByteSize", "thumbnailWidth", "thumbnailHeight",
    "imageThumbnailByteSize", "thumbnailByteSize"};
// clang-format on

const QCborValue kNull(nullptr);

// The map with the expected values, in the expected order.
QCborMap mapOf(const std::vector<QCborValue>& values) {
  // Pairs values with kKeys by index, inserting in kKeys order. A value list shorter than kKeys
  // makes at() throw std::out_of_range.
  QCborMap map;
  for (qsizetype i = 0; i < kKeys.size(); ++i) map.insert(kKeys[i], values.at(i));
  return map;
}

QStringList keysOf(const QCborMap& map) {
  QStringList keys;
  // Gives the keys in the map's own order, so the order in which toMap inserts them can be
  // compared.
  for (const QCborValue& key : map.keys()) keys.append(key.toString());
  return keys;
}

// An image clip with every field set.
Clip anImageClip() {
  // imageHash, the path keys, imageMimeType and the thumbnail sizes are left unset, so the next
  // test shows which of them toMap derives from the fields that are set.
  return Clip({.content = "image:abc",
               .favourite = false,
               .priority = 1,
               .state = 0,
               .tags = "x",
               .timestamp = 5,
               .safeBox = true,
               .folderId = 3,
               .title = "T",
               .contentHash = "abc",
               .payloadType = 1,
               .imageId = "abc",
               .imageStorageKey = "users/u/images/abc.webp",
               .imageThumbnailStorageKey = "users/u/images/abc_thumb.webp",
               .imageWidth = 4000,
               .imageHeight = 3000,
               .imageByteSize = 1000,
               .imageThumbnailByteSize = 100});
}

// clang-format off
TEST(ClipMapTest, TextClipGivesTheTextEntriesAndNullImageEntries) {
  // The fields left unset come out as null, except safeBox false, payloadType 0 and the derived
  // contentType "text".
  const Clip clip({.content = "hello", .favourite = false, .priority = 10, .state = 0,
                   .timestamp = 1700000000123, .contentHash = "5d41402abc4b2a76b9719d911017c592"});
  const QCborMap map = clip.toMap();
  EXPECT_EQ(keysOf(map), kKeys);
  EXPECT_EQ(map, mapOf({"hello", false, 10, 0, kNull, qint64(1700000000123), false, kNull, kNull,
                        "5d41402abc4b2a76b9719d911017c592", 0, "text",
                        kNull, kNull, kNull, kNull, kNull, kNull, kNull,  // imageId..imageMimeType
                        kNull, kNull, kNull, kNull, kNull, kNull, kNull}));
  // Whole numbers must keep the CBOR integer kind, not become doubles. 1700000000123 needs more
  // than 32 bits.
  EXPECT_TRUE(map.value(QLatin1StringView("priority")).isInteger());
  EXPECT_TRUE(map.value(QLatin1StringView("timestamp")).isInteger());
}

TEST(ClipMapTest, ImageClipGivesItsImageEntriesAndTheDerivedOnes) {
  // imageHash copies imageId, the path keys repeat the storage keys, thumbnailByteSize repeats
  // imageThumbnailByteSize, and the MIME type is filled in. The thumbnail size 320x240 is derived
  // from the 4000x3000 image and keeps its 4:3 ratio.
  EXPECT_EQ(anImageClip().toMap(),
            mapOf({"image:abc", false, 1, 0, "x", 5, true, 3, "T", "abc", 1, "image",
                   "abc", "abc",
                   "users/u/images/abc.webp", "users/u/images/abc.webp",
                   "users/u/images/abc_thumb.webp", "users/u/images/abc_thumb.webp",
                   "image/webp", 4000, 3000, 1000, 320, 240, 100, 100}));
}
// clang-format on

TEST(ClipMapTest, ImageHashFallsBackToTheContentHash) {
  // With no imageId, imageHash falls back to the contentHash h.
  const Clip withoutId({.content = "image:h", .contentHash = "h", .payloadType = 1});
  EXPECT_EQ(withoutId.toMap().value(QLatin1StringView("imageHash")), QCborValue("h"));
  const Clip neither({.content = "image:", .payloadType = 1});
  // With neither imageId nor contentHash, imageHash is null, yet this image clip still gets its
  // MIME type.
  EXPECT_EQ(neither.toMap().value(QLatin1StringView("imageHash")), kNull);
  EXPECT_EQ(neither.toMap().value(QLatin1StringView("imageMimeType")), QCborValue("image/webp"));
  // A text clip never has an image hash, even with an image id.
  const Clip text({.content = "t", .contentHash = "h", .imageId = "i"});
  EXPECT_EQ(text.toMap().value(QLatin1StringView("imageHash")), kNull);
  // imageId itself is written for a text clip; only the derived hash depends on the payload type.
  EXPECT_EQ(text.toMap().value(QLatin1StringView("imageId")), QCborValue("i"));
}

TEST(ClipMapTest, ToJsonKeepsTheKeyOrderAndWritesNull) {
  // The content mixes quotes, a newline, a tab, a backslash, a control byte, a non-ASCII letter
  // and a character outside the Basic Multilingual Plane. favourite and state are left unset.
  const Clip clip(
      {.content = QString::fromUtf8("say \"hi\"\n\ttab\\ \x01 \xC3\xA9 \xF0\x9F\x98\x80"),
       .priority = 10,
       .timestamp = -1});
  EXPECT_EQ(clip.toJson(),
            QString::fromUtf8(
                R"({"content":"say \"hi\"\n\ttab\\ \u0001 é 😀","favourite":null,"priority":10,)"
                R"("state":null,"tags":null,"timestamp":-1,"safeBox":false,"folderId":null,)"
                R"("title":null,"contentHash":null,"payloadType":0,"contentType":"text",)"
                R"("imageId":null,"imageHash":null,"imageStorageKey":null,"imagePath":null,)"
                R"("imageThumbnailStorageKey":null,"thumbnailPath":null,"imageMimeType":null,)"
                R"("imageWidth":null,"imageHeight":null,"imageByteSize":null,)"
                R"("thumbnailWidth":null,"thumbnailHeight":null,"imageThumbnailByteSize":null,)"
                R"("thumbnailByteSize":null})"));
}

QCborMap map(std::initializer_list<std::pair<const char*, QCborValue>> entries) {
  // Builds a map of just the keys a case needs, in the given order.
  QCborMap result;
  for (const auto& [key, value] : entries) result.insert(QString::fromUtf8(key), value);
  return result;
}

TEST(ClipMapTest, FromMapOfAnEmptyMapGivesTheMapDefaults) {
  const Clip clip = Clip::fromMap({});
  // Equal to a clip with only priority 10 set: fromMap supplies that default and leaves every
  // other field at Clip's own default.
  EXPECT_EQ(clip, Clip({.priority = 10}));
  EXPECT_EQ(clip.id(), kAutoKeyMarker);
  // Explicit nulls read like missing keys.
  QCborMap nulls;
  // A null in every key, including the keys toMap only derives.
  for (const QString& key : kKeys) nulls.insert(key, kNull);
  EXPECT_EQ(Clip::fromMap(nulls), clip);
}

TEST(ClipMapTest, FromMapRecognisesImagesByPayloadTypeOrContentType) {
  struct Case {
    QCborMap map;
    bool image;
  };
  // A clip is an image when payloadType is 1, as an integer or a real, or when contentType is
  // exactly "image". contentType outweighs a payloadType of 0, and its case matters.
  const std::vector<Case> cases = {
      {map({{"payloadType", 1}}), true},
      {map({{"payloadType", 1.0}}), true},
      {map({{"contentType", "image"}}), true},
      {map({{"contentType", "image"}, {"payloadType", 0}}), true},
      {map({{"contentType", "text"}}), false},
      {map({{"contentType", "Image"}}), false},
      {map({{"contentType", 1}}), false},  // not a text: no image, and no failure
      {map({{"payloadType", 0}}), false},
      {map({{"payloadType", 2}}), false},
  };
  for (const Case& c : cases) {
    const Clip clip = Clip::fromMap(c.map);
    EXPECT_EQ(clip.isImage(), c.image) << QCborValue(c.map).toDiagnosticNotation().toStdString();
    // With no content and no id, an image gets "image:" with nothing after it.
    if (c.image) EXPECT_EQ(clip.content(), u"image:");
  }
  // An unknown payload type is kept as read.
  EXPECT_EQ(Clip::fromMap(map({{"payloadType", 2}})).payloadType(), 2);
}

TEST(ClipMapTest, FromMapFindsTheImageIdAndContent) {
  struct Case {
    const char* name;
    QCborMap map;
    std::optional<QString> imageId;
    std::optional<QString> content;
  };
  // The id is the first non-empty value of imageId, then imageHash, then contentHash, which counts
  // for images only. A non-empty stored content is kept. For an image, an empty or absent content
  // is built as "image:" plus the id, or "image:" alone. A text keeps its content, even when
  // empty.
  const std::vector<Case> cases = {
      {"image id first",
       map({{"payloadType", 1}, {"imageId", "i"}, {"imageHash", "h"}, {"contentHash", "c"}}), "i",
       "image:i"},
      {"empty content, image hash",
       map({{"payloadType", 1}, {"content", ""}, {"imageId", ""}, {"imageHash", "h"}}), "h",
       "image:h"},
      {"content hash for an image",
       map({{"contentType", "image"}, {"imageHash", ""}, {"contentHash", "c"}}), "c", "image:c"},
      {"no usable id", map({{"payloadType", 1}, {"imageId", ""}, {"contentHash", ""}}),
       std::nullopt, "image:"},
      {"stored content wins", map({{"payloadType", 1}, {"content", "image:old"}, {"imageId", "i"}}),
       "i", "image:old"},
      {"text: no content hash", map({{"content", "t"}, {"contentHash", "c"}}), std::nullopt, "t"},
      {"text: image hash", map({{"content", ""}, {"imageHash", "h"}}), "h", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Clip clip = Clip::fromMap(c.map);
    EXPECT_EQ(clip.imageId(), c.imageId);
    EXPECT_EQ(clip.content(), c.content);
  }
}

// The content is read as UTF-8 straight from the value: texts of every
// length class the value stores differently, in ASCII and beyond.
TEST(ClipMapTest, FromMapReadsContentsOfAnyLengthAndScript) {
  // For the one-byte unit, the lengths straddle CBOR's length-encoding steps: in the initial byte
  // below 24, then one, two or four extra bytes from 24, 256 and 65536. A multi-megabyte text is
  // added. The units take 1, 2 and 4 UTF-8 bytes.
  for (const qsizetype length : {0, 1, 23, 24, 255, 256, 65535, 65536, 3'000'000}) {
    for (const QString& unit : {QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("😀")}) {
      const QString content = unit.repeated(length);
      const Clip clip = Clip::fromMap(map({{"content", content}}));
      // EXPECT_TRUE on == keeps a failure from printing megabytes of text.
      EXPECT_TRUE(clip.content() == content) << length << " " << unit.toStdString();
    }
  }
}

// A large content read from a decoded map (as the cloud kit hands nodes
// over) is not held a second time: the clip, its copies and its changed
// copies view the value's own bytes, and keep them after the map is gone.
TEST(ClipMapTest, FromMapSharesALargeContentWithTheDecodedValue) {
  for (const QString& unit : {QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("😀")}) {
    const QString content = unit.repeated(100'000);
    std::optional<Clip> clip;
    std::optional<Clip> changed;
    {
      // The round trip through CBOR bytes gives a value that holds the text as UTF-8 bytes, which
      // utf8InPlace can view without copying.
      const QCborMap decoded =
          QCborValue::fromCbor(QCborValue(map({{"content", content}})).toCbor()).toMap();
      const std::optional<QByteArrayView> own =
          map_reading::utf8InPlace(decoded.value(QLatin1StringView("content")));
      ASSERT_TRUE(own) << unit.toStdString();
      clip = Clip::fromMap(decoded);
      changed = clip->copyWith({.title = QStringLiteral("t")});
      // The same data pointer shows that the clip and its copyWith copy point into the decoded
      // value's storage instead of holding their own bytes.
      EXPECT_EQ(clip->contentUtf8()->data(), own->data()) << unit.toStdString();
      EXPECT_EQ(changed->contentUtf8()->data(), own->data()) << unit.toStdString();
    }
    EXPECT_TRUE(clip->content() == content) << unit.toStdString();
    EXPECT_TRUE(changed->content() == content) << unit.toStdString();
    // copyWith changed the title while still sharing the content.
    EXPECT_EQ(changed->title(), QStringLiteral("t"));
  }
}

TEST(ClipMapTest, FromMapReadsTheOlderKeysWhenTheNewerOnesAreMissingOrEmpty) {
  // With only the older keys present, imagePath, thumbnailPath and thumbnailByteSize fill the
  // newer fields.
  const Clip older =
      Clip::fromMap(map({{"imagePath", "p"}, {"thumbnailPath", "tp"}, {"thumbnailByteSize", 9}}));
  EXPECT_EQ(older.imageStorageKey(), u"p");
  EXPECT_EQ(older.imageThumbnailStorageKey(), u"tp");
  EXPECT_EQ(older.imageThumbnailByteSize(), 9);

  const Clip emptyNewer = Clip::fromMap(map({{"imageStorageKey", ""},
                                             {"imagePath", "p"},
                                             {"imageThumbnailStorageKey", ""},
                                             {"thumbnailPath", "tp"},
                                             {"imageThumbnailByteSize", kNull},
                                             {"thumbnailByteSize", 9}}));
  // Empty strings and null in the newer keys read as missing, so the older keys give the same
  // clip.
  EXPECT_EQ(emptyNewer, older);

  const Clip newer = Clip::fromMap(map({{"imageStorageKey", "k"},
                                        {"imagePath", "p"},
                                        {"imageThumbnailStorageKey", "tk"},
                                        {"thumbnailPath", "tp"},
                                        {"imageThumbnailByteSize", 0},
                                        {"thumbnailByteSize", 9}}));
  EXPECT_EQ(newer.imageStorageKey(), u"k");
  EXPECT_EQ(newer.imageThumbnailStorageKey(), u"tk");
  // A non-empty newer value wins, and 0 is a real byte size, not a missing one.
  EXPECT_EQ(newer.imageThumbnailByteSize(), 0);

  const Clip bothEmpty = Clip::fromMap(map({{"imageStorageKey", ""}, {"imagePath", ""}}));
  // When both keys are empty, the field stays unset instead of becoming an empty string.
  EXPECT_EQ(bothEmpty.imageStorageKey(), std::nullopt);
}

TEST(ClipMapTest, FromMapTruncatesRealNumbersTowardZero) {
  const Clip clip = Clip::fromMap(map({{"timestamp", 12.7},
                                       {"priority", 1.9},
                                       {"folderId", -3.9},
                                       {"payloadType", 0.5},
                                       {"imageWidth", 100.0},
                                       {"imageHeight", -0.2},
                                       {"imageByteSize", 9.007199254740993e15},
                                       {"thumbnailByteSize", 2.5}}));
  // The reals truncate toward zero, not by floor or rounding: 12.7 gives 12, -3.9 gives -3 and
  // -0.2 gives 0.
  EXPECT_EQ(clip.timestamp(), 12);
  EXPECT_EQ(clip.priority(), 1);
  EXPECT_EQ(clip.folderId(), -3);
  EXPECT_EQ(clip.payloadType(), 0);
  EXPECT_EQ(clip.imageWidth(), 100);
  EXPECT_EQ(clip.imageHeight(), 0);
  // 9007199254740993 has no exact double, so the literal is already 9007199254740992 before
  // truncation.
  EXPECT_EQ(clip.imageByteSize(), 9007199254740992);
  EXPECT_EQ(clip.imageThumbnailByteSize(), 2);
}

TEST(ClipMapTest, FromMapTakesDefaultsAndValuesAsTheyAre) {
  const Clip clip = Clip::fromMap(map({{"content", "c"},
                                       {"favourite", true},
                                       {"state", 1},
                                       {"tags", "t"},
                                       {"safeBox", true},
                                       {"title", ""},
                                       {"contentHash", "h"}}));
  EXPECT_EQ(clip, Clip({.content = "c",
                        .favourite = true,
                        .priority = 10,
                        .state = 1,
                        .tags = "t",
                        .safeBox = true,
                        .title = "",
                        .contentHash = "h"}));
}

TEST(ClipMapTest, FromMapRejectsAValueOfTheWrongKindNamingItsKey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* key;
    QCborValue value;
  };
  // Each case puts a value of the wrong kind under one key: a number, boolean, array, map, byte
  // array or tagged URL where text is wanted; a number or string where a boolean is wanted; and a
  // string, boolean, container, NaN, infinity or real beyond 64 bits where an integer is wanted.
  // state refuses even 1.0, although priority and others truncate reals.
  const std::vector<Case> cases = {
      {"content", 5},
      {"tags", true},
      {"title", QCborArray{"a"}},
      {"contentHash", QCborMap()},
      {"imageId", 1.5},
      {"imageHash", QByteArray("h")},
      {"imageStorageKey", 0},
      {"imagePath", false},
      {"imageThumbnailStorageKey", 7},
      {"thumbnailPath", QCborValue(QCborKnownTags::Url, "https://x")},
      {"favourite", 1},
      {"favourite", "true"},
      {"safeBox", 0},
      {"state", 1.0},
      {"state", "0"},
      {"state", false},
      {"priority", "1"},
      {"timestamp", true},
      {"folderId", QCborArray()},
      {"payloadType", "1"},
      {"imageWidth", "100"},
      {"imageHeight", QCborMap()},
      {"imageByteSize", nan},
      {"imageThumbnailByteSize", inf},
      {"thumbnailByteSize", -inf},
      {"timestamp", 1e19},
      {"timestamp", -1e19},
  };
  for (const Case& c : cases) {
    // content holds a valid string, so the only bad entry is the one under test.
    const QCborMap input = map({{"content", "ok"}, {c.key, c.value}});
    try {
      Clip::fromMap(input);
      ADD_FAILURE() << "no failure for " << QCborValue(input).toDiagnosticNotation().toStdString();
    } catch (const TypeError& error) {
      // The message must quote the offending key, such as "state", so that the bad field can be
      // found.
      EXPECT_TRUE(error.message().contains(QStringLiteral("\"%1\"").arg(c.key)))
          << error.message().toStdString();
    }
  }
  // The largest and smallest reals that still truncate into 64 bits.
  EXPECT_EQ(Clip::fromMap(map({{"timestamp", 9223372036854774784.0}})).timestamp(),
            9223372036854774784);
  // -2^63 is exact as a double and equals qint64's minimum, while 1e19 above lies beyond 2^63 and
  // is refused.
  EXPECT_EQ(Clip::fromMap(map({{"timestamp", -9223372036854775808.0}})).timestamp(),
            std::numeric_limits<qint64>::min());
  // Only the keys of the map form are read: others may hold anything.
  EXPECT_EQ(Clip::fromMap(map({{"imageMimeType", 5}, {"thumbnailWidth", "x"}, {"other", true}})),
            Clip::fromMap({}));
}

TEST(ClipMapTest, FromMapOfToMapGivesTheSameClip) {
  // The cases are the empty-map clip, non-ASCII text with an embedded NUL, where the explicit
  // length 16 keeps the bytes after the NUL, an unknown payload type with negative priority, and
  // an image clip at both 64-bit limits.
  const std::vector<Clip> clips = {
      Clip({.priority = 10}),
      Clip({.content =
                QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80 \0x", 16),
            .favourite = false,
            .priority = 1,
            .state = 0,
            .tags = "a,b",
            .timestamp = 1700000000000,
            .folderId = 7,
            .title = "t",
            .contentHash = "h"}),
      Clip({.content = "text with an unknown type", .priority = -4, .payloadType = 5}),
      anImageClip().copyWith({.timestamp = std::numeric_limits<qint64>::max(),
                              .folderId = std::numeric_limits<qint64>::min()}),
  };
  for (const Clip& clip : clips) {
    // Checked both on the map itself and through serialised bytes, so the round trip does not
    // depend on the in-memory map.
    EXPECT_EQ(Clip::fromMap(clip.toMap()), clip);
    // Through CBOR bytes, as a value travels.
    EXPECT_EQ(Clip::fromMap(QCborValue::fromCbor(clip.toMap().toCborValue().toCbor()).toMap()),
              clip);
  }
}

}  // namespace
}  // namespace quillet
