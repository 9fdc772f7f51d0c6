// Clip as a value: building, getters, texts, copies, equality, text form and
// the thumbnail size rule. The map form is in clip_map_test.cpp.
#include "app/model/clip.h"
#include "app/util/md5.h"
#include "tests/app/model/printers.h"

#include <QCborValue>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace quillet {
namespace {

// A clip with every field set, each to a different value.
Clip fullClip() {
  // payloadType 1 is the image kind, so this clip reports isImage() as true.
  return Clip({
      .content = QStringLiteral("image:abc"),
      .favourite = true,
      .priority = 1,
      .state = 1,
      .tags = QStringLiteral("a,b"),
      .timestamp = 1700000000000,
      .safeBox = true,
      .folderId = 42,
      .title = QStringLiteral("Title"),
      .contentHash = QStringLiteral("hash"),
      .payloadType = 1,
      .imageId = QStringLiteral("abc"),
      .imageStorageKey = QStringLiteral("users/u/images/abc.webp"),
      .imageThumbnailStorageKey = QStringLiteral("users/u/images/abc_thumb.webp"),
      .imageWidth = 4000,
      .imageHeight = 3000,
      .imageByteSize = 123456,
      .imageThumbnailByteSize = 7890,
  });
}

TEST(ClipTest, DefaultsOfANewClip) {
  // A default-built clip and one built from empty Fields must agree, so the same checks run on
  // both and the last one compares them directly.
  for (const Clip& clip : {Clip(), Clip(Clip::Fields{})}) {
    // The id starts at the lowest qint64.
    EXPECT_EQ(clip.id(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(clip.content(), std::nullopt);
    EXPECT_EQ(clip.favourite(), std::nullopt);
    EXPECT_EQ(clip.priority(), std::nullopt);
    EXPECT_EQ(clip.state(), std::nullopt);
    EXPECT_EQ(clip.tags(), std::nullopt);
    EXPECT_EQ(clip.timestamp(), std::nullopt);
    // safeBox and payloadType are plain values rather than optional ones, so when not given they
    // read false and 0, and payloadType 0 is not an image.
    EXPECT_FALSE(clip.safeBox());
    EXPECT_EQ(clip.folderId(), std::nullopt);
    EXPECT_EQ(clip.title(), std::nullopt);
    EXPECT_EQ(clip.contentHash(), std::nullopt);
    EXPECT_EQ(clip.payloadType(), 0);
    EXPECT_FALSE(clip.isImage());
    EXPECT_EQ(clip.imageId(), std::nullopt);
    EXPECT_EQ(clip.imageStorageKey(), std::nullopt);
    EXPECT_EQ(clip.imageThumbnailStorageKey(), std::nullopt);
    EXPECT_EQ(clip.imageWidth(), std::nullopt);
    EXPECT_EQ(clip.imageHeight(), std::nullopt);
    EXPECT_EQ(clip.imageByteSize(), std::nullopt);
    EXPECT_EQ(clip.imageThumbnailByteSize(), std::nullopt);
    // contentUtf8 follows content: no text means no UTF-8 form either.
    EXPECT_EQ(clip.contentUtf8(), std::nullopt);
    EXPECT_EQ(Clip(), clip);
  }
}

TEST(ClipTest, EveryFieldGivenIsKept) {
  const Clip clip = fullClip();
  // No id was given, and the clip reports kAutoKeyMarker.
  EXPECT_EQ(clip.id(), kAutoKeyMarker);
  EXPECT_EQ(clip.content(), u"image:abc");
  EXPECT_EQ(clip.favourite(), true);
  EXPECT_EQ(clip.priority(), 1);
  EXPECT_EQ(clip.state(), 1);
  EXPECT_EQ(clip.tags(), u"a,b");
  EXPECT_EQ(clip.timestamp(), 1700000000000);
  EXPECT_TRUE(clip.safeBox());
  EXPECT_EQ(clip.folderId(), 42);
  EXPECT_EQ(clip.title(), u"Title");
  EXPECT_EQ(clip.contentHash(), u"hash");
  EXPECT_EQ(clip.payloadType(), 1);
  EXPECT_TRUE(clip.isImage());
  EXPECT_EQ(clip.imageId(), u"abc");
  EXPECT_EQ(clip.imageStorageKey(), u"users/u/images/abc.webp");
  EXPECT_EQ(clip.imageThumbnailStorageKey(), u"users/u/images/abc_thumb.webp");
  EXPECT_EQ(clip.imageWidth(), 4000);
  EXPECT_EQ(clip.imageHeight(), 3000);
  EXPECT_EQ(clip.imageByteSize(), 123456);
  EXPECT_EQ(clip.imageThumbnailByteSize(), 7890);
  // The UTF-8 getters give the same texts encoded as bytes.
  EXPECT_EQ(clip.contentUtf8(), QByteArrayView("image:abc"));
  EXPECT_EQ(clip.contentHashUtf8(), QByteArray("hash"));
}

TEST(ClipTest, ExtremeNumbersAndEmptyTextsAreKeptApartFromNull) {
  const qint64 low = std::numeric_limits<qint64>::min();
  const qint64 high = std::numeric_limits<qint64>::max();
  // A null QString given to a text field is a present, empty text, not a missing one; only fields
  // left out, such as contentHash and imageHeight, read as nullopt.
  const Clip clip({.content = QString(),
                   .favourite = false,
                   .priority = low,
                   .state = high,
                   .tags = QString(),
                   .timestamp = 0,
                   .folderId = low,
                   .title = QString(),
                   .payloadType = high,
                   .imageWidth = 0,
                   .imageThumbnailByteSize = low});
  EXPECT_EQ(clip.content(), u"");
  EXPECT_EQ(clip.contentUtf8(), QByteArrayView(""));
  // false and 0 are present values too, not the same as a field left out.
  EXPECT_EQ(clip.favourite(), false);
  EXPECT_EQ(clip.priority(), low);
  EXPECT_EQ(clip.state(), high);
  EXPECT_EQ(clip.tags(), u"");
  EXPECT_EQ(clip.timestamp(), 0);
  EXPECT_EQ(clip.folderId(), low);
  EXPECT_EQ(clip.title(), u"");
  EXPECT_EQ(clip.contentHash(), std::nullopt);
  // Even the largest payloadType is kept as given, and it is not the image kind.
  EXPECT_EQ(clip.payloadType(), high);
  EXPECT_FALSE(clip.isImage());
  EXPECT_EQ(clip.imageWidth(), 0);
  EXPECT_EQ(clip.imageHeight(), std::nullopt);
  EXPECT_EQ(clip.imageThumbnailByteSize(), low);
}

TEST(ClipTest, HashTextsOfEveryFormReadBackAsGiven) {
  // md5 is a well-formed lowercase digest; the list varies it in case, length, alphabet and
  // encoding, and the clip keeps each form exactly, rejecting or normalising none.
  const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
  const std::vector<QString> hashes = {
      md5,
      QStringLiteral("00000000000000000000000000000000"),
      QStringLiteral("ffffffffffffffffffffffffffffffff"),
      generateMd5(QStringLiteral("text")),
      md5.toUpper(),
      QStringLiteral("0123456789abcdeF0123456789abcdef"),  // one upper-case digit
      md5.left(31),
      QString(md5 + QLatin1Char('0')),
      QStringLiteral("0123456789abcdeg0123456789abcdef"),  // a letter past f
      QStringLiteral("0123456789abcde 0123456789abcdef"),
      QString::fromUtf16(u"0123456789abcde\0"
                         u"0123456789abcdef",
                         32),
      QString(16, QChar(0xE9)),  // 32 bytes of UTF-8, no digits
      QString(),
  };
  for (const QString& hash : hashes) {
    SCOPED_TRACE(hash.toStdString());
    const Clip clip({.content = "x", .priority = 10, .contentHash = hash, .imageWidth = 7});
    EXPECT_EQ(clip.contentHash(), hash);
    // contentHashUtf8 is the plain UTF-8 encoding of the stored hash, whatever its form.
    EXPECT_EQ(clip.contentHashUtf8(), hash.toUtf8());
    // Building from the UTF-8 bytes, through copyWith on a clip without a hash, and through the
    // map form all give the same clip.
    EXPECT_EQ(Clip({.content = "x",
                    .priority = 10,
                    .contentHash = Clip::Text::fromUtf8(hash.toUtf8()),
                    .imageWidth = 7}),
              clip);
    EXPECT_EQ(
        Clip({.content = "x", .priority = 10, .imageWidth = 7}).copyWith({.contentHash = hash}),
        clip);
    EXPECT_EQ(Clip::fromMap(clip.toMap()), clip);
    // Changing another field through copyWith leaves the hash as it was.
    EXPECT_EQ(clip.copyWith({.title = "t"}).contentHash(), hash);
    // One extra character makes a different clip, even when the hash is empty.
    EXPECT_NE(clip.copyWith({.contentHash = QString(hash + QLatin1Char('x'))}), clip);
  }
  // Hashes that differ only in the case of their digits are different values.
  EXPECT_NE(Clip({.contentHash = md5}), Clip({.contentHash = md5.toUpper()}));
  // Only the last character differs here, so the whole hash text takes part in equality.
  EXPECT_NE(Clip({.contentHash = md5}), Clip({.contentHash = QString(md5.left(31) + u'e')}));
}

TEST(ClipTest, NumbersOfAnySizeAreKeptInPriorityStateAndPayloadType) {
  const qint64 low = std::numeric_limits<qint64>::min();
  const qint64 high = std::numeric_limits<qint64>::max();
  const qint64 low32 = std::numeric_limits<qint32>::min();
  const qint64 high32 = std::numeric_limits<qint32>::max();
  // Around the limits of 8, 16 and 32 bits, and the 64-bit extremes.
  const std::vector<qint64> values = {
      0,     1,     -1,     2,      127,   128,   -128,   -129,      255,        256,
      32767, 32768, -32768, -32769, 65536, low32, high32, low32 - 1, high32 + 1, qint64(1) << 40,
      low,   high};
  // narrow holds zeros in the three numeric fields and is what every value is copied from and back
  // to.
  const Clip narrow({.content = "x", .priority = 0, .state = 0, .payloadType = 0});
  for (const qint64 value : values) {
    SCOPED_TRACE(value);
    // Each value goes into all three fields at once; every check below must see it unchanged.
    const Clip clip({.content = "x", .priority = value, .state = value, .payloadType = value});
    EXPECT_EQ(clip.priority(), value);
    EXPECT_EQ(clip.state(), value);
    EXPECT_EQ(clip.payloadType(), value);
    // Only the value equal to kPayloadImage makes isImage() true; every other number, the extremes
    // included, is not an image.
    EXPECT_EQ(clip.isImage(), value == Clip::kPayloadImage);
    EXPECT_EQ(Clip::fromMap(clip.toMap()), clip);
    // copyWith both ways: zeros to value must equal the clip built directly, and value back to
    // zeros must equal narrow.
    EXPECT_EQ(narrow.copyWith({.priority = value, .state = value, .payloadType = value}), clip);
    EXPECT_EQ(clip.copyWith({.priority = 0, .state = 0, .payloadType = 0}), narrow);
    // The other fields of a copy keep these values, also with image numbers beside them.
    const Clip copy = clip.copyWith({.title = "t", .imageHeight = 9});
    EXPECT_EQ(copy.priority(), value);
    EXPECT_EQ(copy.state(), value);
    EXPECT_EQ(copy.payloadType(), value);
    EXPECT_EQ(copy.imageHeight(), 9);
    // Each field is its own: one changed leaves the others.
    const Clip one = clip.copyWith({.state = value == high ? low : high});
    EXPECT_NE(one, clip);
    EXPECT_EQ(one.priority(), value);
    EXPECT_EQ(one.payloadType(), value);
  }
}

TEST(ClipTest, TextsRoundTripExactlyFromQStringAndFromUtf8) {
  // About ten million characters with a NUL at index 123 and a four-byte character at the end, so
  // length, an embedded NUL and a surrogate pair all have to survive.
  QString big(10 * 1024 * 1024, QChar(u'x'));
  big[123] = QChar(u'\0');
  big.append(QString::fromUtf8("\xF0\x9F\x98\x80 end"));
  // The texts cover a null text, NULs inside a string, multi-byte UTF-8, control characters and
  // the large text.
  const std::vector<QString> texts = {
      QString(),
      QString::fromUtf16(u"nul\0in the\0middle\0", 19),
      QString::fromUtf8("emoji \xF0\x9F\x98\x80\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 and "
                        "flag \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"),
      QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x80\x8Fmixed "
                        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"),
      QStringLiteral("line\r\nbreaks\tand \"quotes\" \\"),
      big,
  };
  for (const QString& text : texts) {
    const QByteArray utf8 = text.toUtf8();
    const Clip fromUtf16({.content = text, .title = text, .contentHash = text});
    // The title comes from a QByteArray that points at utf8's bytes without owning them, another
    // byte form fromUtf8 must read exactly.
    const Clip fromBytes(
        {.content = Clip::Text::fromUtf8(utf8),
         .title = Clip::Text::fromUtf8(QByteArray::fromRawData(utf8.constData(), utf8.size())),
         .contentHash = Clip::Text::fromUtf8(utf8)});
    for (const Clip& clip : {fromUtf16, fromBytes}) {
      // ASSERT ends the test at the first wrong content instead of running the other checks on it;
      // the streamed size identifies the text.
      ASSERT_EQ(clip.content(), text) << text.size();
      EXPECT_EQ(clip.title(), text);
      EXPECT_EQ(clip.contentHash(), text);
      EXPECT_EQ(clip.contentUtf8(), QByteArrayView(utf8));
      EXPECT_EQ(clip.contentHashUtf8(), utf8);
    }
    // Both routes in give equal clips, so equality does not depend on how a text was given.
    EXPECT_EQ(fromUtf16, fromBytes);
  }
}

TEST(ClipTest, TextsWithoutAUtf8FormAreRepairedWithTheReplacementCharacter) {
  const QString replacement(QChar::ReplacementCharacter);
  struct Case {
    Clip::Text given;
    QString stored;
  };
  // A high surrogate followed by 'x' has no low half, and a low surrogate after 'x' has no high
  // half; neither has a UTF-8 form.
  const QString loneHigh = QString(QChar(0xD83D)) + u"x";
  const QString loneLow = u"x" + QString(QChar(0xDE00));
  // Each unpaired surrogate becomes one U+FFFD, so a low surrogate before a high one yields two
  // rather than forming a pair.
  const std::vector<Case> cases = {
      {loneHigh, QString(replacement + u"x")},
      {loneLow, QString(u"x" + replacement)},
      {QString(QString(QChar(0xDE00)) + QChar(0xD83D)), QString(replacement + replacement)},
      // Bytes that are not UTF-8: a stray continuation byte and a truncated
      // sequence (Qt's decoder gives one U+FFFD per bad byte).
      {Clip::Text::fromUtf8("a\x80z"), QString(u"a" + replacement + u"z")},
      {Clip::Text::fromUtf8(QByteArray("ab\xE2\x82", 4)),
       QString(u"ab" + replacement + replacement)},
  };
  for (const Case& c : cases) {
    const Clip clip({.content = c.given});
    EXPECT_EQ(clip.content(), c.stored);
    // contentUtf8 is the encoding of the repaired text.
    EXPECT_EQ(clip.contentUtf8(), QByteArrayView(c.stored.toUtf8()));
  }
  // Stored content and the content hash of the original text agree.
  const Clip clip({.content = loneHigh});
  // Hashing the repaired content gives the same MD5 as hashing the text before repair, so a hash
  // taken from the given text still matches what the clip holds.
  EXPECT_EQ(generateMd5(*clip.content()), generateMd5(loneHigh));
  // An encoded surrogate is not UTF-8 either.
  EXPECT_NE(Clip({.content = Clip::Text::fromUtf8("\xED\xA0\xBD")}).content(),
            QString(QChar(0xD83D)));
}

TEST(ClipTest, CopyWithReplacesOrKeepsTheFieldsThatNullCannotClear) {
  const Clip base = fullClip();
  using Check = std::function<void(const Clip&)>;
  // Each case sets one field through Changes and checks it through its getter.
  struct Case {
    const char* name;
    Clip::Changes changes;
    Check check;
  };
  const std::vector<Case> cases = {
      {"priority", {.priority = 10}, [](const Clip& c) { EXPECT_EQ(c.priority(), 10); }},
      {"state", {.state = 0}, [](const Clip& c) { EXPECT_EQ(c.state(), 0); }},
      {"timestamp", {.timestamp = 5}, [](const Clip& c) { EXPECT_EQ(c.timestamp(), 5); }},
      {"contentHash",
       {.contentHash = QStringLiteral("new")},
       [](const Clip& c) { EXPECT_EQ(c.contentHash(), u"new"); }},
      {"payloadType", {.payloadType = 0}, [](const Clip& c) { EXPECT_FALSE(c.isImage()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(base.copyWith(c.changes));
  }
  // std::nullopt for these five is the same as not giving them.
  EXPECT_EQ(base.copyWith({.priority = std::nullopt,
                           .state = std::nullopt,
                           .timestamp = std::nullopt,
                           .contentHash = std::nullopt,
                           .payloadType = std::nullopt}),
            base);
  EXPECT_EQ(base.copyWith({}), base);
}

TEST(ClipTest, CopyWithSetsOrClearsTheFieldsThatNullCanClear) {
  const Clip base = fullClip();
  // Each field is looked at through its entry in the map form.
  struct Case {
    const char* key;
    Clip::Changes set;
    QCborValue expected;
    Clip::Changes clear;
  };
  // Each case gives a value to set, the value the map must then hold, and the change that clears
  // the field with nullptr, which differs from leaving it out; folderId 0 is a set value, and a
  // null QString sets imageId to an empty text, shown as "" in the map.
  const std::vector<Case> cases = {
      {"folderId", {.folderId = 0}, 0, {.folderId = nullptr}},
      {"title", {.title = "New title"}, "New title", {.title = nullptr}},
      {"imageId", {.imageId = QString()}, "", {.imageId = nullptr}},
      {"imageStorageKey", {.imageStorageKey = "k"}, "k", {.imageStorageKey = nullptr}},
      {"imageThumbnailStorageKey",
       {.imageThumbnailStorageKey = "t"},
       "t",
       {.imageThumbnailStorageKey = nullptr}},
      {"imageWidth", {.imageWidth = 1}, 1, {.imageWidth = nullptr}},
      {"imageHeight", {.imageHeight = 2}, 2, {.imageHeight = nullptr}},
      {"imageByteSize", {.imageByteSize = 3}, 3, {.imageByteSize = nullptr}},
      {"imageThumbnailByteSize",
       {.imageThumbnailByteSize = 4},
       4,
       {.imageThumbnailByteSize = nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Clip set = base.copyWith(c.set);
    const Clip cleared = base.copyWith(c.clear);
    const QLatin1StringView key(c.key);
    EXPECT_EQ(set.toMap().value(key), c.expected);
    // A cleared field stays in the map as a null entry; a key that was missing would read as
    // undefined, not null.
    EXPECT_TRUE(cleared.toMap().value(key).isNull());
    // The set value must differ from fullClip's, or the case would pass without copyWith doing
    // anything.
    EXPECT_NE(base.toMap().value(key), c.expected);
    // Nothing else changed: giving the field back its value restores the clip.
    QCborMap restored = cleared.toMap();
    restored.insert(key, base.toMap().value(key));
    EXPECT_EQ(Clip::fromMap(restored), base);
  }
  // A std::optional is given as it is; std::nullopt inside it clears.
  const std::optional<QString> noTitle;
  EXPECT_EQ(base.copyWith({.title = noTitle}).title(), std::nullopt);
  // Any std::optional<QString> is taken as it is, here another clip's tags, and a present one sets
  // the title.
  EXPECT_EQ(base.copyWith({.title = base.tags()}).title(), u"a,b");
}

TEST(ClipTest, CopyWithNeverChangesContentFavouriteTagsOrSafeBox) {
  const Clip base = fullClip();
  // Every field that Changes takes in these tests is set or cleared here, yet content, favourite,
  // tags and safeBox stay as in base.
  const Clip copy = base.copyWith({.priority = 10,
                                   .state = 0,
                                   .timestamp = 1,
                                   .folderId = nullptr,
                                   .title = nullptr,
                                   .contentHash = QStringLiteral("h2"),
                                   .payloadType = 0,
                                   .imageId = nullptr,
                                   .imageStorageKey = nullptr,
                                   .imageThumbnailStorageKey = nullptr,
                                   .imageWidth = nullptr,
                                   .imageHeight = nullptr,
                                   .imageByteSize = nullptr,
                                   .imageThumbnailByteSize = nullptr});
  EXPECT_EQ(copy.content(), base.content());
  EXPECT_EQ(copy.favourite(), base.favourite());
  EXPECT_EQ(copy.tags(), base.tags());
  EXPECT_EQ(copy.safeBox(), base.safeBox());
  // The id is carried over as kAutoKeyMarker.
  EXPECT_EQ(copy.id(), kAutoKeyMarker);
  // toString shows cleared fields as null; image storage keys, sizes and widths are not part of
  // it, so they are checked separately below.
  EXPECT_EQ(copy.toString(),
            "Clip(content: image:abc, payloadType: 0, imageId: null, favourite: true, "
            "priority: 10, state: 0, tags: a,b, timestamp: 1, safeBox: true, folderId: null, "
            "title: null, contentHash: h2)");
  EXPECT_EQ(copy.imageWidth(), std::nullopt);
  EXPECT_EQ(copy.imageThumbnailByteSize(), std::nullopt);
  // The original is untouched.
  EXPECT_EQ(base, fullClip());
}

TEST(ClipTest, EqualityComparesEveryField) {
  const Clip base = fullClip();
  EXPECT_EQ(base, fullClip());
  // Apart from the first, each clip differs from base in one field, including set against cleared,
  // an empty text against a value, and case alone within the hash.
  const std::vector<Clip> different = {
      Clip({.content = QStringLiteral("image:abd")}),
      base.copyWith({.priority = 2}),
      base.copyWith({.state = 2}),
      base.copyWith({.timestamp = 2}),
      base.copyWith({.folderId = 43}),
      base.copyWith({.folderId = nullptr}),
      base.copyWith({.title = "title"}),
      base.copyWith({.contentHash = QStringLiteral("Hash")}),
      base.copyWith({.payloadType = 2}),
      base.copyWith({.imageId = "abd"}),
      base.copyWith({.imageStorageKey = nullptr}),
      base.copyWith({.imageThumbnailStorageKey = ""}),
      base.copyWith({.imageWidth = 4001}),
      base.copyWith({.imageHeight = nullptr}),
      base.copyWith({.imageByteSize = 0}),
      base.copyWith({.imageThumbnailByteSize = 7891}),
  };
  for (const Clip& clip : different) EXPECT_NE(clip, base) << clip.toString().toStdString();
  // Fields that copyWith cannot change.
  EXPECT_NE(Clip({.favourite = false}), Clip({.favourite = true}));
  // A false favourite or empty tags differ from not given, and safeBox true differs from the
  // default false.
  EXPECT_NE(Clip({.favourite = false}), Clip());
  EXPECT_NE(Clip({.tags = ""}), Clip());
  EXPECT_NE(Clip({.safeBox = true}), Clip());
  // Texts next to each other do not run into each other.
  EXPECT_NE(Clip({.content = "ab", .tags = "c"}), Clip({.content = "a", .tags = "bc"}));
}

TEST(ClipTest, CopiesAndMovesKeepTheirOwnValue) {
  // The chain runs through copy construction, move construction, copy assignment, self-assignment
  // and move assignment over a clip that already had content.
  Clip a = fullClip();
  Clip b = a;
  Clip c = std::move(b);
  Clip d;
  d = c;
  const Clip& alias = d;
  d = alias;  // self-assignment keeps the value
  Clip e({.content = "other"});
  e = std::move(d);
  EXPECT_EQ(a, c);
  EXPECT_EQ(a, e);
  // Replacing a afterwards leaves c as it was, so a change to one copy does not reach another.
  a = Clip();
  EXPECT_EQ(c, fullClip());
  EXPECT_EQ(a, Clip());
}

TEST(ClipTest, ToStringListsTheDiagnosticFields) {
  // Fields print in a fixed order, with missing optional values as null; the image storage keys,
  // sizes and widths are left out.
  EXPECT_EQ(fullClip().toString(),
            "Clip(content: image:abc, payloadType: 1, imageId: abc, favourite: true, "
            "priority: 1, state: 1, tags: a,b, timestamp: 1700000000000, safeBox: true, "
            "folderId: 42, title: Title, contentHash: hash)");
  EXPECT_EQ(Clip().toString(),
            "Clip(content: null, payloadType: 0, imageId: null, favourite: null, "
            "priority: null, state: null, tags: null, timestamp: null, safeBox: false, "
            "folderId: null, title: null, contentHash: null)");
  // A large text is shown by its beginning and its length.
  const Clip large({.content = QString(u'x').repeated(3'000'000), .title = QStringLiteral("t")});
  EXPECT_TRUE(large.toString().startsWith("Clip(content: " + QString(u'x').repeated(100) +
                                          "… (3000000 characters), payloadType: 0"));
}

TEST(ClipTest, ThumbnailSizeFitsTheLongerSideInto320) {
  struct Case {
    std::optional<qint64> width, height;
    std::optional<QSize> size;
  };
  // The longer side becomes 320 and the shorter is scaled by the same factor, rounded half away
  // from zero and raised to at least 1, so 4000 x 3000 scales by 0.08 to 320 x 240; sides up to
  // 320 stay as they are, the largest qint64 width still gives 320 x 1, and a missing, zero or
  // negative side gives no size.
  const std::vector<Case> cases = {
      {4000, 3000, QSize(320, 240)},
      {3000, 4000, QSize(240, 320)},
      {100, 50, QSize(100, 50)},
      {320, 320, QSize(320, 320)},
      {321, 321, QSize(320, 320)},
      {1000, 1, QSize(320, 1)},  // 0.32 is raised to 1
      {640, 5, QSize(320, 3)},   // 2.5: halves away from zero
      {640, 3, QSize(320, 2)},   // 1.5
      {1, 1, QSize(1, 1)},
      {std::numeric_limits<qint64>::max(), 1, QSize(320, 1)},
      {std::nullopt, 10, std::nullopt},
      {10, std::nullopt, std::nullopt},
      {0, 10, std::nullopt},
      {10, 0, std::nullopt},
      {-5, 10, std::nullopt},
      {10, -5, std::nullopt},
  };
  // value_or(-1) only labels a missing side in the failure output.
  for (const Case& c : cases)
    EXPECT_EQ(Clip::thumbnailSize(c.width, c.height), c.size)
        << c.width.value_or(-1) << " x " << c.height.value_or(-1);
}

}  // namespace
}  // namespace quillet
