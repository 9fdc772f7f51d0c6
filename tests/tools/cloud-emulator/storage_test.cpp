// The emulated storage over real sockets: uploads, metadata, downloads,
// lists, deletes and its rules.
#include <QCryptographicHash>
#include <QJsonArray>

#include "tests/tools/cloud-emulator/emulator_fixture.h"

namespace quillet::test {
namespace {

// Fixture helpers build storage REST paths for the emulator's bucket and send multipart uploads,
// as Ann unless told otherwise.
class StorageTest : public EmulatorTest {
 protected:
  // Encodes the whole name, slashes included, so an object name becomes one path segment:
  // "users/u/a" becomes "users%2Fu%2Fa".
  static QString enc(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
  }
  QString object(const QString& name) const {
    return "/v0/b/" + emulator.storageBucket() + "/o/" + enc(name);
  }
  // With no query this is the bare list path; given "prefix=p" it becomes ".../o?prefix=p".
  QString bucket(const QString& query = {}) const {
    QString path = "/v0/b/" + emulator.storageBucket() + "/o";
    return query.isEmpty() ? path : path + "?" + query;
  }
  static CloudEmulator::Headers auth(const QString& idToken) {
    return {{"Authorization", QByteArray("Firebase " + idToken.toLatin1())}};
  }
  // Two parts under boundary XyZ: JSON metadata first, then the data with its own Content-Type;
  // the final "--XyZ--" closes the body.
  static QByteArray multipart(const QByteArray& metadata, const QByteArray& data,
                              const QByteArray& dataType = "image/webp") {
    return "--XyZ\r\nContent-Type: application/json; charset=utf-8\r\n\r\n" + metadata +
           "\r\n--XyZ\r\nContent-Type: " + dataType + "\r\n\r\n" + data + "\r\n--XyZ--";
  }
  // Passing any extra headers replaces the default protocol header, which is how the
  // malformed-upload cases send no protocol or "resumable". Content-Type and Authorization are
  // appended in every case.
  Reply upload(const QString& name, const QByteArray& body, const QString& idToken,
               CloudEmulator::Headers extra = {{"X-Goog-Upload-Protocol", "multipart"}}) {
    extra.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("multipart/related; boundary=XyZ")));
    extra.append(qMakePair(QByteArray("Authorization"), "Firebase " + idToken.toLatin1()));
    return emulator.request("POST", bucket("name=" + enc(name)), body, extra);
  }
  // The metadata names only the object, so the content type comes from the data part's image/webp.
  Reply put(const QString& name, const QByteArray& data = "bytes") {
    return upload(name, multipart(json(QJsonObject{{"name", name}}), data), ann.idToken);
  }
  // Names under Ann's own folder, the only place the rules let her read or write.
  QString mine(const QString& rest) const { return "users/" + ann.uid + "/" + rest; }
};

TEST_F(StorageTest, UploadedObjectKeepsItsMetadataAndBytes) {
  // The data holds a zero byte, CRLF, a line that begins like the boundary, and 0xff. The parser
  // must split only on the full boundary and keep every byte. sizeof minus one drops the literal's
  // terminating zero.
  static const char kData[] = "\x00\x01webp\r\n--Xy-near-the-boundary\xff";
  QByteArray data(kData, sizeof kData - 1);
  QString name = mine("images/abc/original.webp");
  QByteArray metadata =
      R"({"name":")" + name.toUtf8() +
      R"(","contentType":"image/webp","cacheControl":"public, max-age=31536000, immutable",)"
      R"("metadata":{"imageHash":"abc","width":"640","height":"480"}})";
  Reply reply = upload(name, multipart(metadata, data), ann.idToken);
  ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
  QJsonValue resource = reply.json();
  EXPECT_EQ(resource["name"].toString(), name);
  EXPECT_EQ(resource["bucket"].toString(), emulator.storageBucket());
  EXPECT_EQ(resource["contentType"].toString(), "image/webp");
  EXPECT_EQ(resource["cacheControl"].toString(), "public, max-age=31536000, immutable");
  EXPECT_EQ(resource["size"].toString(), QString::number(data.size()));  // a text, as the service's
  EXPECT_EQ(resource["md5Hash"].toString(),
            QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64());
  EXPECT_FALSE(resource["downloadTokens"].toString().isEmpty());
  EXPECT_FALSE(resource["timeCreated"].toString().isEmpty());
  // The custom map in the order it was sent.
  EXPECT_EQ(resource["metadata"].toObject().keys().size(), 3);
  // Key order is checked on the raw reply text because QJsonObject sorts its keys and cannot show
  // the order.
  int hash = reply.body.indexOf("imageHash"), width = reply.body.indexOf("width"),
      height = reply.body.indexOf("height");
  EXPECT_TRUE(hash < width && width < height) << reply.body.toStdString();

  Reply metadataReply = emulator.request("GET", object(name), {}, auth(ann.idToken));
  // The metadata GET must return exactly the resource that the upload replied with.
  EXPECT_EQ(metadataReply.json(), resource);
  Reply media = emulator.request("GET", object(name) + "?alt=media", {}, auth(ann.idToken));
  EXPECT_EQ(media.status, 200);
  EXPECT_EQ(media.body, data);
  EXPECT_EQ(media.contentType, "image/webp");
  // Range bounds are inclusive: bytes 2 through 5 of the data are "webp", returned with 206
  // Partial Content.
  Reply part =
      emulator.request("GET", object(name) + "?alt=media", {},
                       {{"Authorization", QByteArray("Firebase " + ann.idToken.toLatin1())},
                        {"Range", "bytes=2-5"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "webp");
}

// contentType in the metadata wins. Without it the data part's Content-Type is used, and a part
// with no headers at all falls back to application/octet-stream.
TEST_F(StorageTest, ContentTypeComesFromTheMetadataElseTheDataPart) {
  struct Case {
    QByteArray metadata;
    QByteArray partType;
    const char* stored;
  };
  const Case cases[] = {
      {R"({"contentType":"image/png"})", "image/webp", "image/png"},
      {R"({})", "image/gif", "image/gif"},
  };
  for (const Case& c : cases) {
    Reply reply = upload(mine("t"), multipart(c.metadata, "x", c.partType), ann.idToken);
    EXPECT_EQ(reply.json()["contentType"].toString(), c.stored);
  }
  // Neither part has a header line, only the blank line after the boundary.
  QByteArray noPartType = "--XyZ\r\n\r\n{}\r\n--XyZ\r\n\r\nx\r\n--XyZ--";
  EXPECT_EQ(upload(mine("t"), noPartType, ann.idToken).json()["contentType"].toString(),
            "application/octet-stream");
}

// With delimiter "/", objects directly under images/ come back as items and deeper folders as
// prefixes; other.webp is outside the prefix. The five matches fold into four entries, so
// maxResults=2 takes exactly two pages.
TEST_F(StorageTest, ListingGoesOneLevelDownInPages) {
  for (const char* name :
       {"images/a/original.webp", "images/a/thumbnail.webp", "images/b/original.webp",
        "images/top.webp", "images/z.webp", "other.webp"})
    ASSERT_EQ(put(mine(name)).status, 200);
  QStringList items, prefixes;
  QString token;
  int pages = 0;
  do {
    QString query = "prefix=" + enc(mine("images/")) + "&delimiter=/&maxResults=2";
    // The loop stops when no token comes back, or after 10 pages, which keeps an endless token
    // chain from hanging the test.
    if (!token.isEmpty()) query += "&pageToken=" + enc(token);
    Reply reply = emulator.request("GET", bucket(query), {}, auth(ann.idToken));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    for (const QJsonValue& item : reply.json()["items"].toArray()) {
      items << item["name"].toString();
      EXPECT_EQ(item["bucket"].toString(), emulator.storageBucket());
    }
    for (const QJsonValue& prefix : reply.json()["prefixes"].toArray())
      prefixes << prefix.toString();
    token = reply.json()["nextPageToken"].toString();
    ++pages;
  } while (!token.isEmpty() && pages < 10);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(items, (QStringList{mine("images/top.webp"), mine("images/z.webp")}));
  EXPECT_EQ(prefixes, (QStringList{mine("images/a/"), mine("images/b/")}));

  struct Case {
    const char* maxResults;
    int status;
  };
  // maxResults must be a positive integer: zero, a non-number and a negative value are refused,
  // while a large value is accepted.
  for (Case c : {Case{"0", 400}, Case{"x", 400}, Case{"-1", 400}, Case{"5000", 200}}) {
    QString query = "prefix=" + enc(mine("")) + "&delimiter=/&maxResults=" + c.maxResults;
    Reply reply = emulator.request("GET", bucket(query), {}, auth(ann.idToken));
    EXPECT_EQ(reply.status, c.status) << c.maxResults;
  }
}

TEST_F(StorageTest, DeleteRemovesTheObject) {
  ASSERT_EQ(put(mine("gone")).status, 200);
  // The first delete replies 204. A second delete of the same name gives 404 with a JSON error
  // code that matches, and the bytes are gone too.
  EXPECT_EQ(emulator.request("DELETE", object(mine("gone")), {}, auth(ann.idToken)).status, 204);
  Reply again = emulator.request("DELETE", object(mine("gone")), {}, auth(ann.idToken));
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.json()["error"]["code"].toInt(), 404);
  EXPECT_EQ(
      emulator.request("GET", object(mine("gone")) + "?alt=media", {}, auth(ann.idToken)).status,
      404);
}

// Another user's token, or no token, gives 403; a token that cannot be read, or a scheme other
// than "Firebase", gives 401.
TEST_F(StorageTest, RulesAllowOnlyTheUsersOwnFolder) {
  ASSERT_EQ(put(mine("private")).status, 200);
  struct Case {
    const char* method;
    QString target;
    CloudEmulator::Headers headers;
    int status;
  };
  // Listing is refused above Ann's folder, at her uid without the trailing slash, and inside Bob's
  // folder.
  const Case cases[] = {
      {"GET", object(mine("private")), auth(bob.idToken), 403},
      {"GET", object(mine("private")), {}, 403},
      {"GET", object(mine("private")), auth("garbage"), 401},
      {"GET",
       object(mine("private")),
       {{"Authorization", QByteArray("Bearer " + ann.idToken.toLatin1())}},
       401},
      {"DELETE", object(mine("private")), auth(bob.idToken), 403},
      {"GET", bucket("prefix=users/&delimiter=/"), auth(ann.idToken), 403},
      {"GET", bucket("prefix=users/" + ann.uid + "&delimiter=/"), auth(ann.idToken), 403},
      {"GET", bucket("prefix=users/" + bob.uid + "/&delimiter=/"), auth(ann.idToken), 403},
  };
  for (const Case& c : cases) {
    Reply reply = emulator.request(c.method, c.target, {}, c.headers);
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target.toStdString();
    // Every refusal carries a JSON error whose code repeats the HTTP status.
    EXPECT_EQ(reply.json()["error"]["code"].toInt(), c.status);
  }
  // Uploads into Bob's folder or a shared folder are refused even with Ann's valid token, while
  // her own read still succeeds.
  EXPECT_EQ(upload("users/" + bob.uid + "/x", multipart("{}", "x"), ann.idToken).status, 403);
  EXPECT_EQ(upload("shared/x", multipart("{}", "x"), ann.idToken).status, 403);
  EXPECT_EQ(emulator.request("GET", object(mine("private")), {}, auth(ann.idToken)).status, 200);
}

// Each case breaks one rule of multipart upload. Every case must give 400 with a message, and
// afterwards Ann's folder must list empty, so no refused upload left an object behind.
TEST_F(StorageTest, MalformedUploadsAreRefused) {
  struct Case {
    const char* what;
    QString name;
    QByteArray body;
    CloudEmulator::Headers headers;
    int status;
  };
  CloudEmulator::Headers multipartProtocol{{"X-Goog-Upload-Protocol", "multipart"}};
  // "other name" puts a name in the metadata that differs from the one in the query; "wrong md5"
  // declares a hash that the data does not have.
  const Case cases[] = {
      {"no protocol", mine("a"), multipart("{}", "x"), {}, 400},
      {"resumable",
       mine("a"),
       multipart("{}", "x"),
       {{"X-Goog-Upload-Protocol", "resumable"}},
       400},
      {"one part", mine("a"), "--XyZ\r\n\r\n{}\r\n--XyZ--", multipartProtocol, 400},
      {"unclosed", mine("a"), "--XyZ\r\n\r\n{}\r\n--XyZ\r\n\r\nxx", multipartProtocol, 400},
      {"metadata not JSON", mine("a"), multipart("name=a", "x"), multipartProtocol, 400},
      {"other name", mine("a"), multipart(R"({"name":"users/x/b"})", "x"), multipartProtocol, 400},
      {"control character", mine("a\nb"), multipart("{}", "x"), multipartProtocol, 400},
      {"custom value not text", mine("a"), multipart(R"({"metadata":{"w":640}})", "x"),
       multipartProtocol, 400},
      {"wrong md5", mine("a"), multipart(R"({"md5Hash":"AAAAAAAAAAAAAAAAAAAAAA=="})", "x"),
       multipartProtocol, 400},
  };
  for (const Case& c : cases) {
    Reply reply = upload(c.name, c.body, ann.idToken, c.headers);
    EXPECT_EQ(reply.status, c.status) << c.what;
    EXPECT_FALSE(reply.json()["error"]["message"].toString().isEmpty()) << c.what;
  }
  Reply list = emulator.request("GET", bucket("prefix=" + enc(mine(""))), {}, auth(ann.idToken));
  EXPECT_TRUE(list.json()["items"].toArray().isEmpty()) << list.body.toStdString();
  // A bucket other than the emulator's own is not found at all.
  Reply otherBucket = emulator.request("GET", "/v0/b/elsewhere.appspot.com/o/" + enc(mine("a")), {},
                                       auth(ann.idToken));
  EXPECT_EQ(otherBucket.status, 404);
}

}  // namespace
}  // namespace quillet::test
