// Storage of the kit against the local emulator.
#include "tests/cloud/kit_fixture.h"

namespace quillet::cloud::test {
namespace {

using Fault = quillet::test::CloudEmulator::Fault;

class StorageTest : public KitTest {
 protected:
  // Each test starts the kit and signs in a user. mine() then places every path under
  // users/<uid>/, the only part this user may write, as the foreign-object test shows.
  void SetUp() override {
    startKit();
    uid_ = signIn(QStringLiteral("g-storage")).uid;
  }
  StorageReference mine(const QString& path) {
    return app()->storage().ref(QStringLiteral("users/") + uid_ + QLatin1Char('/') + path);
  }
  QStringList paths(const QList<StorageReference>& refs) {
    QStringList out;
    // section(2) drops "users" and the uid, so "users/u1/img/a" gives "img/a".
    for (const auto& ref : refs) out << ref.fullPath().section(QLatin1Char('/'), 2);
    return out;
  }

  QString uid_;
};

TEST_F(StorageTest, UploadsWithMetadataAndDownloadsTheSameBytes) {
  // 70000 bytes of the pattern i*7 (wrapping at 256), with text like a multipart boundary
  // inserted. The upload must carry the bytes unchanged even when they look like its own framing.
  QByteArray bytes(70000, Qt::Uninitialized);
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  bytes.insert(100, "\r\n--boundary-like\r\n");
  const FullMetadata metadata = quillet::waitFor(
      mine("images/abc/thumb.webp")
          .putData(bytes, {QStringLiteral("image/webp"),
                           QStringLiteral("public,max-age=31536000,immutable"),
                           {{QStringLiteral("imageHash"), QStringLiteral("abc")},
                            {QStringLiteral("width"), QStringLiteral("640")},
                            {QStringLiteral("variant"), QStringLiteral("thumbnail")}}}));
  EXPECT_EQ(metadata.fullPath,
            QStringLiteral("users/") + uid_ + QStringLiteral("/images/abc/thumb.webp"));
  EXPECT_EQ(metadata.name, "thumb.webp");
  EXPECT_EQ(metadata.bucket, emulator_->storageBucket());
  EXPECT_EQ(metadata.contentType, "image/webp");
  EXPECT_EQ(metadata.cacheControl, "public,max-age=31536000,immutable");
  EXPECT_EQ(metadata.size, bytes.size());
  EXPECT_EQ(metadata.customMetadata,
            (CustomMetadata{{"imageHash", "abc"}, {"width", "640"}, {"variant", "thumbnail"}}));
  // getData's argument is a size limit; a limit equal to the object's size still downloads it
  // whole.
  EXPECT_EQ(quillet::waitFor(mine("images/abc/thumb.webp").getData(bytes.size())), bytes);
  // Without a type the object is plain bytes.
  EXPECT_EQ(quillet::waitFor(mine("raw").putData("x", {})).contentType, "application/octet-stream");
}

TEST_F(StorageTest, ADownloadOverItsLimitFailsWithoutReadingItAll) {
  quillet::waitFor(mine("big").putData(QByteArray(2 * 1024 * 1024, 'b'), {}));
  // A 1 MiB limit on a 2 MiB object fails with size-exceeded, while a 2 MiB limit on the same
  // object succeeds.
  EXPECT_EQ(failureCode(mine("big").getData(1024 * 1024)), "size-exceeded");
  EXPECT_EQ(quillet::waitFor(mine("big").getData(2 * 1024 * 1024)).size(), 2 * 1024 * 1024);
  EXPECT_EQ(failureCode(mine("missing").getData(100)), "object-not-found");
}

TEST_F(StorageTest, ListsInPagesWithItemsAndFoldersThenDeletes) {
  for (const char* name : {"img/a", "img/b", "img/c", "img/d", "img/e", "img/sub1/x", "img/sub2/y"})
    quillet::waitFor(mine(QString::fromLatin1(name)).putData("x", {}));
  // Pages of at most two entries. The loop follows nextPageToken until it is empty, gathering
  // items and folders from every page. Folders come back as prefixes, never as items.
  const ListResult first = quillet::waitFor(mine("img").list(2));
  EXPECT_FALSE(first.nextPageToken.isEmpty());
  QList<StorageReference> items = first.items;
  QList<StorageReference> prefixes = first.prefixes;
  QString token = first.nextPageToken;
  while (!token.isEmpty()) {
    const ListResult page = quillet::waitFor(mine("img").list(2, token));
    items += page.items;
    prefixes += page.prefixes;
    token = page.nextPageToken;
  }
  EXPECT_EQ(paths(items), (QStringList{"img/a", "img/b", "img/c", "img/d", "img/e"}));
  EXPECT_EQ(paths(prefixes), (QStringList{"img/sub1", "img/sub2"}));
  // listAll must give exactly what the paged walk collected, in the same order.
  const ListResult all = quillet::waitFor(mine("img").listAll());
  EXPECT_EQ(paths(all.items), paths(items));
  EXPECT_EQ(paths(all.prefixes), paths(prefixes));
  EXPECT_EQ(all.items.first().name(), "a");

  quillet::waitFor(all.items.first().deleteObject());
  EXPECT_EQ(failureCode(mine("img/a").getData(10)), "object-not-found");
  // Deleting img/a leaves four of the five items; a folder with nothing in it lists as empty
  // rather than failing.
  EXPECT_EQ(quillet::waitFor(mine("img").listAll()).items.size(), 4);
  EXPECT_TRUE(quillet::waitFor(mine("nothing-here").listAll()).items.isEmpty());
}

TEST_F(StorageTest, AnotherUsersObjectsAndBadRepliesAreErrors) {
  StorageReference foreign = app()->storage().ref(QStringLiteral("users/someone-else/images/x"));
  EXPECT_EQ(failureCode(foreign.putData("x", {})), "unauthorized");
  EXPECT_EQ(failureCode(foreign.getData(10)), "unauthorized");
  EXPECT_EQ(failureCode(foreign.listAll()), "unauthorized");
  // Each fault in kBadReplies is injected on POSTs under /v0 before one upload, which must then
  // fail with that fault's code.
  for (const auto& c : kBadReplies) {
    emulator_->injectFault(QStringLiteral("/v0"), c.fault, 1, QStringLiteral("POST"));
    EXPECT_EQ(failureCode(mine("faulty").putData("x", {})), c.code);
  }
  // After sign-out, even the user's own path refuses uploads as unauthorized.
  app()->auth().signOut();
  EXPECT_EQ(failureCode(mine("after-sign-out").putData("x", {})), "unauthorized");
}

}  // namespace
}  // namespace quillet::cloud::test
