/*
 * Tests the on-disk cache of clipboard images. Each image id gets its own folder below
 * clipboard-images in the data home, holding image.webp for the original and thumbnail.webp for
 * the thumbnail. The fixture's TempHome supplies that data home, and waitFor drives each save or
 * read to its end, throwing the FileSystemError a call fails with. The tests cover overwriting,
 * missing and damaged files, ids that are not a single path component, the folder being looked up
 * again on every call, and failed saves on a full disk made by SmallDisk.
 */
#include "app/image/image_local_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include "core/wait.h"
#include "tests/support/qt_printers.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_env.h"

namespace quillet {
namespace {

// An absent file gives a marker text rather than empty bytes, so it can never equal an expected
// empty value, and it shows up in the failure message.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Parent folders are made first so a test can plant files where the cache will look; a failed
// ASSERT_TRUE only leaves this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString& folder) {
  QStringList files;
  // Hidden files are listed too, so nothing a save leaves behind escapes the comparison; sorting
  // makes lists comparable whatever order the directory walk yields.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

class ImageLocalCacheTest : public testing::Test {
 protected:
  // Expected paths are built here, independently of the cache, so a test fails if the cache picks
  // another folder.
  QString support() const {
    return home_.dataHome() + QStringLiteral("/com.vessant.orrel/quillet_desk");
  }
  QString images() const { return support() + QStringLiteral("/clipboard-images"); }

  // home_ is declared before cache_, so it is constructed first and destroyed last, and the cache
  // never outlives the temporary home.
  test::TempHome home_;
  ImageLocalCache cache_;
};

// A second save of the original replaces its bytes without adding a file: the listing still holds
// exactly one file per variant.
TEST_F(ImageLocalCacheTest, KeepsEachVariantInTheFolderOfItsImage) {
  const QString id = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
  waitFor(cache_.save(id, ImageVariant::original, "full-size"));
  waitFor(cache_.save(id, ImageVariant::thumbnail, "thumbnail"));
  EXPECT_EQ(fileBytes(images() + "/" + id + "/image.webp"), "full-size");
  EXPECT_EQ(fileBytes(images() + "/" + id + "/thumbnail.webp"), "thumbnail");
  EXPECT_EQ(waitFor(cache_.read(id, ImageVariant::original)), QByteArray("full-size"));
  EXPECT_EQ(waitFor(cache_.read(id, ImageVariant::thumbnail)), QByteArray("thumbnail"));

  waitFor(cache_.save(id, ImageVariant::original, "other"));
  EXPECT_EQ(waitFor(cache_.read(id, ImageVariant::original)), QByteArray("other"));
  EXPECT_EQ(filesBelow(images()), QStringList({id + "/image.webp", id + "/thumbnail.webp"}));
}

TEST_F(ImageLocalCacheTest, AMissingFileYieldsNothing) {
  // A read before any save yields nothing, and saving the original does not make the thumbnail
  // readable.
  EXPECT_EQ(waitFor(cache_.read(QStringLiteral("abc"), ImageVariant::thumbnail)), std::nullopt);
  waitFor(cache_.save(QStringLiteral("abc"), ImageVariant::original, "full-size"));
  EXPECT_EQ(waitFor(cache_.read(QStringLiteral("abc"), ImageVariant::thumbnail)), std::nullopt);
}

TEST_F(ImageLocalCacheTest, ADamagedFileIsReadAsItIs) {
  // The explicit length keeps the embedded zero bytes, which a plain C string would cut off; the
  // cache hands back whatever bytes it finds, without checking them.
  writeFile(images() + "/abc/image.webp", QByteArray("RIFF\x10\0\0", 7));
  EXPECT_EQ(waitFor(cache_.read(QStringLiteral("abc"), ImageVariant::original)),
            QByteArray("RIFF\x10\0\0", 7));
}

// Each id tried here is empty, a dot name, contains a separator, a drive-like colon or a zero
// character. For every one, filePath gives no path, both saves finish without throwing, and the
// read yields nothing.
TEST_F(ImageLocalCacheTest, AnIdThatIsNotOnePathComponentIsNeverAPath) {
  // Files where the unsafe ids would lead, to show that they are not read.
  writeFile(support() + "/image.webp", "outside");
  writeFile(images() + "/image.webp", "outside");
  writeFile(images() + "/a/b/image.webp", "elsewhere");
  // Taken after the files are planted, so the final comparison only sees what the saves changed.
  const QStringList before = filesBelow(home_.path());
  const QString ids[] = {QStringLiteral("."),
                         QStringLiteral(".."),
                         QStringLiteral("../a"),
                         QStringLiteral("a/b"),
                         QStringLiteral("a\\b"),
                         QStringLiteral("c:x"),
                         QString(),
                         QString::fromUtf8("a\0b", 3)};
  for (const QString& id : ids) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(ImageLocalCache::filePath(id, ImageVariant::original), std::nullopt);
    // A save of an unsafe id must complete quietly, since waitFor would rethrow any failure here.
    waitFor(cache_.save(id, ImageVariant::original, "written"));
    waitFor(cache_.save(id, ImageVariant::thumbnail, "written"));
    EXPECT_EQ(waitFor(cache_.read(id, ImageVariant::original)), std::nullopt);
  }
  EXPECT_EQ(filesBelow(home_.path()), before);
}

// The same cache instance follows XDG_DATA_HOME once it changes, so the folder is not fixed when
// the cache is constructed; the file under the old home stays as it was.
TEST_F(ImageLocalCacheTest, AsksForTheApplicationSupportFolderAtEveryAccess) {
  waitFor(cache_.save(QStringLiteral("abc"), ImageVariant::original, "first"));
  const QString elsewhere = home_.path() + QStringLiteral("/elsewhere");
  test::ScopedEnv dataHome("XDG_DATA_HOME", elsewhere.toUtf8());
  EXPECT_EQ(waitFor(cache_.read(QStringLiteral("abc"), ImageVariant::original)), std::nullopt);
  waitFor(cache_.save(QStringLiteral("abc"), ImageVariant::original, "second"));
  EXPECT_EQ(
      fileBytes(elsewhere + "/com.vessant.orrel/quillet_desk/clipboard-images/abc/image.webp"),
      "second");
  EXPECT_EQ(fileBytes(images() + "/abc/image.webp"), "first");
}

// A read tells a missing file, which yields nothing, from one that exists but cannot be read,
// which throws.
TEST_F(ImageLocalCacheTest, FileSystemFailuresReachTheCaller) {
  // A file where the image folder would be: no folder can be made below it.
  writeFile(images() + "/abc", "in the way");
  EXPECT_THROW(waitFor(cache_.save(QStringLiteral("abc"), ImageVariant::original, "x")),
               FileSystemError);
  // A folder where the image file would be: it exists but cannot be read.
  QDir().mkpath(images() + "/def/image.webp");
  EXPECT_THROW(waitFor(cache_.read(QStringLiteral("def"), ImageVariant::original)),
               FileSystemError);
}

// On a full disk a save fails and leaves no file behind, not even an empty
// one; a file saved before keeps its bytes. Small images are written in one
// buffered write whose failure shows only when it is flushed, large ones are
// written straight through: both are tried.
TEST_F(ImageLocalCacheTest, ASaveOnAFullDiskFailsAndLeavesNothing) {
  // 256 KiB of room; where no small disk can be mounted, the test is skipped and the reason is
  // given.
  test::SmallDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.refusal().toStdString();
  test::ScopedEnv dataHome("XDG_DATA_HOME", disk.path().toUtf8());
  const QString kept = QStringLiteral("kept");
  // Saved while there is still room, so the test can check that a failed save of an existing id
  // neither empties nor removes it.
  waitFor(cache_.save(kept, ImageVariant::original, "saved before"));
  const QString folder =
      disk.path() + QStringLiteral("/com.vessant.orrel/quillet_desk/clipboard-images");
  const QStringList before = filesBelow(folder);
  disk.fill();

  // 100 bytes fit in one buffered write; 1 MiB is larger than the whole disk. Each size is tried
  // for a new id and an existing one, and for both variants.
  for (const qsizetype size : {qsizetype(100), qsizetype(1024 * 1024)}) {
    SCOPED_TRACE(size);
    const QByteArray bytes(size, 'w');
    for (const QString& id : {QStringLiteral("new"), kept}) {
      SCOPED_TRACE(id.toStdString());
      EXPECT_THROW(waitFor(cache_.save(id, ImageVariant::original, bytes)), FileSystemError);
      EXPECT_THROW(waitFor(cache_.save(id, ImageVariant::thumbnail, bytes)), FileSystemError);
      // Checked after every attempt, so a partial, empty or leftover file from any single save is
      // caught.
      EXPECT_EQ(filesBelow(folder), before);
    }
  }
  EXPECT_EQ(waitFor(cache_.read(kept, ImageVariant::original)), QByteArray("saved before"));
  EXPECT_EQ(waitFor(cache_.read(QStringLiteral("new"), ImageVariant::original)), std::nullopt);

  // Once there is room again a save succeeds, so a failed save leaves nothing behind that blocks
  // later ones.
  disk.empty();
  waitFor(cache_.save(QStringLiteral("new"), ImageVariant::original, "room again"));
  EXPECT_EQ(waitFor(cache_.read(QStringLiteral("new"), ImageVariant::original)),
            QByteArray("room again"));
}

}  // namespace
}  // namespace quillet
