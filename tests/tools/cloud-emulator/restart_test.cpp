// The emulator's state across a restart on the same port and data folder.
#include <QFile>

#include "tests/tools/cloud-emulator/emulator_fixture.h"
#include "tests/tools/cloud-emulator/event_stream_reader.h"

namespace quillet::test {
namespace {

// Fixture over EmulatorTest that adds one helper for reading a whole file, used to compare the CA
// certificate's bytes before and after a restart.
class RestartTest : public EmulatorTest {
 protected:
  static QByteArray contents(const QString& path) {
    QFile file(path);
    // A missing or unreadable file yields an empty array instead of an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

// Stores one thing of each kind (database data, an uploaded object with custom metadata, two
// accounts with their tokens), restarts, then checks that each is still served unchanged.
TEST_F(RestartTest, DataObjectsAccountsAndCertificatesSurvive) {
  QString branch = "users/" + ann.uid;
  ASSERT_EQ(emulator.request("PUT", db(branch + "/latest/a", ann.idToken), R"({"t":1})").status,
            200);
  // The PATCH key "folders/1" is written as a nested path, folders then 1 then name, as the GET
  // after the restart expects; the earlier "latest" value stays beside it.
  ASSERT_EQ(
      emulator.request("PATCH", db(branch, ann.idToken), R"({"folders/1":{"name":"f"}})").status,
      200);
  QString objectPath = "/v0/b/" + emulator.storageBucket() + "/o/" +
                       QString::fromLatin1(QUrl::toPercentEncoding(branch + "/images/i"));
  CloudEmulator::Headers annAuth{
      {"Authorization", QByteArray("Firebase " + ann.idToken.toLatin1())}};
  CloudEmulator::Headers upload = annAuth;
  upload << qMakePair(QByteArray("X-Goog-Upload-Protocol"), QByteArray("multipart"))
         << qMakePair(QByteArray("Content-Type"), QByteArray("multipart/related; boundary=b"));
  // The object's generation from this reply is compared after the restart, showing that the same
  // object was kept and not created again.
  Reply uploaded = emulator.request("POST",
                                    "/v0/b/" + emulator.storageBucket() +
                                        "/o?name=" + QUrl::toPercentEncoding(branch + "/images/i"),
                                    "--b\r\n\r\n{\"metadata\":{\"k\":\"v\"}}\r\n--b\r\nContent-"
                                    "Type: image/webp\r\n\r\nIMAGE\r\n--b--",
                                    upload);
  ASSERT_EQ(uploaded.status, 200) << uploaded.body.toStdString();
  // Port and CA bytes are captured here so that the checks after the restart can show both were
  // reused.
  quint16 port = emulator.port();
  QByteArray ca = contents(emulator.caFile());

  emulator.restart();
  EXPECT_EQ(emulator.port(), port);
  EXPECT_EQ(contents(emulator.caFile()), ca);
  // The old ID token is still valid: the signing key is kept too.
  Reply data = emulator.request("GET", db(branch, ann.idToken));
  EXPECT_EQ(data.json(), parse(R"({"folders":{"1":{"name":"f"}},"latest":{"a":{"t":1}}})"));
  EXPECT_EQ(emulator.request("GET", objectPath + "?alt=media", {}, annAuth).body, "IMAGE");
  Reply metadata = emulator.request("GET", objectPath, {}, annAuth);
  EXPECT_EQ(metadata.json()["metadata"]["k"].toString(), "v");
  EXPECT_EQ(metadata.json()["generation"], uploaded.json()["generation"]);
  // A refresh token issued before the restart must still resolve to Ann, so refresh-token grants
  // are kept along with the accounts.
  Reply refreshed =
      emulator.request("POST", "/securetoken.googleapis.com/v1/token?key=" + emulator.apiKey(),
                       "grant_type=refresh_token&refresh_token=" + ann.refreshToken.toLatin1(),
                       {{"Content-Type", "application/x-www-form-urlencoded"}});
  EXPECT_EQ(refreshed.json()["user_id"].toString(), ann.uid);
  // Signing in again with Bob's Google subject must find his stored account, not create a new one
  // with a new uid.
  EXPECT_EQ(emulator.signInWithGoogle({"g-bob"}).uid, bob.uid);
}

// When the server stops, the old event stream must end as dropped. A new listener then gets the
// whole current value as its first put, and later writes as paths relative to the listened
// location.
TEST_F(RestartTest, ListenerReconnectsToTheSameDataAfterARestart) {
  QString latest = "users/" + ann.uid + "/latest";
  EventStreamReader before(emulator, db(latest, ann.idToken));
  // Discards the first frame, the value at subscribe time, so that the next frame is the put
  // caused by the write.
  before.next();
  ASSERT_EQ(emulator.request("PUT", db(latest + "/a", ann.idToken), "1").status, 200);
  EXPECT_EQ(before.next().event, "put");
  emulator.stop();
  EXPECT_EQ(before.ending(), EventStreamReader::Ending::Dropped);
  emulator.restart();
  EventStreamReader after(emulator, db(latest, ann.idToken));
  EventStreamReader::Frame first = after.next();
  EXPECT_EQ(first.json(), parse(R"({"path":"/","data":{"a":1}})"));
  ASSERT_EQ(emulator.request("PUT", db(latest + "/b", ann.idToken), "2").status, 200);
  EXPECT_EQ(after.next().json(), parse(R"({"path":"/b","data":2})"));
}

TEST_F(RestartTest, ManyWritesSurviveARestart) {
  // More than the journal holds before it is folded into a snapshot, and
  // more after that.
  QString latest = "users/" + ann.uid + "/latest";
  // Each value is about 2000 bytes, so the 700 writes carry roughly 1.4 MB; with print=silent each
  // successful write replies 204 with no body.
  QByteArray big(2000, 'x');
  for (int i = 0; i < 700; ++i)
    ASSERT_EQ(
        emulator
            .request("PUT", db(latest + "/k" + QString::number(i), ann.idToken, "print=silent"),
                     "\"" + big + QByteArray::number(i) + "\"")
            .status,
        204);
  emulator.restart();
  QJsonObject stored = emulator.readData(latest).toObject();
  EXPECT_EQ(stored.size(), 700);
  // Checking the last key shows that the writes made after the final fold were also replayed, not
  // only those in the snapshot.
  EXPECT_EQ(stored["k699"].toString(), QString(big) + "699");
}

}  // namespace
}  // namespace quillet::test
