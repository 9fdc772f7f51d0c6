/*
 * Builds a seeded text history and writes it into a store. `makeTexts` draws every text from an
 * mt19937 seeded with 7, so each call returns the same list. `storeClips` inserts each text as one
 * clip with plain SQL inside a single write transaction. `listedTextBytes` sums the text sizes of
 * the clips that are not in the recycle bin.
 */
#include "bench/support/stored_history.h"

#include <random>

#include "app/database/app_schema.h"
#include "app/database/content_key.h"
#include "app/database/database.h"
#include "app/util/md5.h"
#include "core/wait.h"

namespace quillet::bench {

std::vector<StoredText> makeTexts() {
  static const char* const words[] = {"the",     "clip",   "copied",
                                      "from",    "a",      "page",
                                      "order",   "number", "https://example.com/path?q=1",
                                      "meeting", "notes",  "café",
                                      "résumé",  "\u2603", "\U0001F600",
                                      "TODO",    "42",     "lorem",
                                      "ipsum",   "dolor"};
  std::mt19937 random(7);
  std::vector<StoredText> texts;
  texts.reserve(kHistoryClips);
  for (int i = 0; i < kHistoryClips; ++i) {
    // The random term is 0 to 380, so lengths run from 20 to 400.
    const int length = 20 + int(random() % 381);  // characters, more or less: most are ASCII
    // The leading index makes every text differ from the others.
    std::string text = std::to_string(i) + ' ';
    // Length is counted in UTF-16 units, so an emoji counts as two.
    while (int(QString::fromStdString(text).size()) < length) {
      text += words[random() % std::size(words)];
      text += ' ';
    }
    // Every fiftieth clip (i % 50 == 7) goes to the bin. Clips with i % 333 == 5 are marked as
    // images, for example 5, 338 and 671.
    texts.push_back(
        {QString::fromStdString(text).left(length).toStdString(), i % 50 != 7, i % 333 == 5});
  }
  return texts;
}

void storeClips(const QString& folder, const std::vector<StoredText>& texts) {
  auto database = waitFor(Database::open(folder, QStringLiteral("default"), appSchema()));
  waitFor(database->writeTxn([&texts](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([&texts](SqlConnection& connection) {
      for (int i = 0; i < int(texts.size()); ++i) {
        const QByteArray content = QByteArray::fromStdString(texts[i].content);
        const QByteArray hash = generateMd5(QString::fromUtf8(content)).toUtf8();
        // ?7 fills both isImage and payloadType. ?8 puts the hash into the image id and both
        // storage keys. ?9 sets the four image sizes. ?8 and ?9 are null for text clips. Priority
        // 1 marks one clip in a hundred. Timestamps are one second apart and rise with i.
        connection
            .prepare(
                "INSERT INTO Clip (content, contentHash, favourite, isImage, payloadType, "
                "priority, safeBox, state, timestamp, contentKey, imageId, imageStorageKey, "
                "imageThumbnailStorageKey, imageWidth, imageHeight, imageByteSize, "
                "imageThumbnailByteSize) "
                "VALUES (?1, ?2, 0, ?7, ?7, ?3, 0, ?4, ?5, ?6, ?8, ?8, ?8, ?9, ?9, ?9, ?9)")
            .bindText(1, content)
            .bindText(2, hash)
            .bindInt(3, qint64(i % 100 == 3 ? 1 : 10))
            .bindInt(4, qint64(texts[i].listed ? 0 : 1))
            .bindInt(5, qint64(1700000000000 + i * 1000))
            .bindInt(6, contentKey(QByteArrayView(content)))
            .bindInt(7, qint64(texts[i].image ? 1 : 0))
            .bindText(8, texts[i].image ? std::optional<QByteArrayView>(hash) : std::nullopt)
            .bindInt(9, texts[i].image ? std::optional<qint64>(1000 + i % 1000) : std::nullopt)
            .run();
      }
    });
  }));
}

// The sum uses std::string sizes, so it counts UTF-8 bytes, not characters.
double listedTextBytes(const std::vector<StoredText>& texts) {
  double bytes = 0;
  for (const StoredText& text : texts)
    if (text.listed) bytes += double(text.content.size());
  return bytes;
}

}  // namespace quillet::bench
