// The emulated realtime database over real sockets: rules, values, writes,
// ETags.
#include <QJsonArray>

#include "tests/tools/cloud-emulator/emulator_fixture.h"

namespace quillet::test {
namespace {

// Uses the shared fixture's signed-in accounts ann and bob.
class DatabaseTest : public EmulatorTest {};

TEST_F(DatabaseTest, RulesAllowOnlyTheTokensOwnBranch) {
  // A Google ID token for g-ann, used below to show that the database refuses it.
  QString googleToken = emulator.mintGoogleIdToken({"g-ann"});
  struct Case {
    const char* method;
    QString path;
    QString token;
    int status;
    const char* error;
  };
  // Reads and writes are allowed only at or below users/<own uid>. The parent "users", the root,
  // other trees and a missing token all get "Permission denied", while an unparseable token gets
  // its own message.
  const Case cases[] = {
      {"GET", "users/" + ann.uid + "/latest", ann.idToken, 200, nullptr},
      {"PUT", "users/" + ann.uid, ann.idToken, 200, nullptr},
      {"GET", "users/" + bob.uid, ann.idToken, 401, "Permission denied"},
      {"PUT", "users/" + bob.uid + "/latest/x", ann.idToken, 401, "Permission denied"},
      {"GET", "users", ann.idToken, 401, "Permission denied"},
      {"GET", "", ann.idToken, 401, "Permission denied"},
      {"PUT", "other/" + ann.uid, ann.idToken, 401, "Permission denied"},
      {"GET", "users/" + ann.uid, QString(), 401, "Permission denied"},
      {"GET", "users/" + ann.uid, "not-a-token", 401, "Could not parse auth token."},
      // A Google token is not a Firebase one, though signed by the same key.
      {"GET", "users/" + ann.uid, googleToken, 401, "Could not parse auth token."},
  };
  for (const Case& c : cases) {
    Reply reply =
        emulator.request(c.method, db(c.path, c.token), c.method == QByteArray("PUT") ? "1" : "");
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path.toStdString();
    if (c.error) EXPECT_EQ(reply.json()["error"].toString(), c.error) << c.path.toStdString();
  }
  // None of the refused writes left anything behind.
  EXPECT_EQ(emulator.readData("users/" + bob.uid), QJsonValue::Null);
  EXPECT_EQ(emulator.readData("other"), QJsonValue::Null);
}

TEST_F(DatabaseTest, TokenWithoutSignatureIsRefused) {
  // The claims of a real token under a header that asks for no signature.
  QByteArray claims = ann.idToken.split('.').at(1).toLatin1();
  QByteArray unsigned_ =
      QByteArray(R"({"alg":"none","typ":"JWT"})")
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
      "." + claims + ".";
  Reply reply = emulator.request("GET", db("users/" + ann.uid, unsigned_));
  EXPECT_EQ(reply.status, 401);
  EXPECT_EQ(reply.json()["error"].toString(), "Could not parse auth token.");
}

TEST_F(DatabaseTest, WritesAreStoredInTheServicesForm) {
  QString base = "users/" + ann.uid + "/n";
  Reply put =
      emulator.request("PUT", db(base, ann.idToken),
                       R"({"a":null,"b":{},"c":[1,null,3],"d":{"e":{"f":null}},"g":"x","h":1.5})");
  ASSERT_EQ(put.status, 200);
  // Nulls and empty objects vanish; an array comes back as an array.
  EXPECT_EQ(put.json(), parse(R"({"c":[1,null,3],"g":"x","h":1.5})"));
  // Array items can be reached as keys: c/2 is 3.
  EXPECT_EQ(emulator.request("GET", db(base + "/c/2", ann.idToken)).json(), QJsonValue(3));
  // A missing location reads as the body null.
  EXPECT_EQ(emulator.request("GET", db(base + "/missing", ann.idToken)).body, "null");

  Reply removed = emulator.request("DELETE", db(base + "/g", ann.idToken));
  EXPECT_EQ(removed.status, 200);
  EXPECT_EQ(removed.body, "null");
  // Removing the last children removes the parent as well.
  emulator.request("DELETE", db(base + "/c", ann.idToken));
  emulator.request("DELETE", db(base + "/h", ann.idToken));
  // Deleting g, c and h empties n, so users/<uid> is pruned as well.
  EXPECT_EQ(emulator.readData("users/" + ann.uid), QJsonValue::Null);

  Reply silent = emulator.request("PUT", db(base, ann.idToken, "print=silent"), "true");
  // print=silent answers 204 with no body.
  EXPECT_EQ(silent.status, 204);
  EXPECT_TRUE(silent.body.isEmpty());
  // A primitive reads the same under print=pretty.
  EXPECT_EQ(emulator.request("GET", db(base, ann.idToken, "print=pretty"), {}).body, "true");
}

TEST_F(DatabaseTest, PatchWritesSeveralLocationsAtOnce) {
  QString base = "users/" + ann.uid;
  // writeData seeds the node directly, without the rules.
  emulator.writeData(base, parse(R"({"a":{"keep":1,"drop":2},"b":3})"));
  Reply patch = emulator.request("PATCH", db(base, ann.idToken),
                                 R"({"a/drop":null,"a/new":"n","c":{"d":4}})");
  ASSERT_EQ(patch.status, 200);
  // Keys are relative paths and null deletes. The reply repeats the patch as sent, nulls included.
  EXPECT_EQ(patch.json(), parse(R"({"a/drop":null,"a/new":"n","c":{"d":4}})"));
  // The patch merges into the node: a/keep and b remain.
  EXPECT_EQ(emulator.readData(base), parse(R"({"a":{"keep":1,"new":"n"},"b":3,"c":{"d":4}})"));

  // Every location of a PATCH must be allowed; else nothing is written.
  Reply mixed = emulator.request("PATCH", db("users", ann.idToken),
                                 json(QJsonObject{{ann.uid + "/x", 1}, {bob.uid + "/x", 1}}));
  EXPECT_EQ(mixed.status, 401);
  EXPECT_EQ(emulator.readData(base + "/x"), QJsonValue::Null);
  Reply own =
      emulator.request("PATCH", db("users", ann.idToken), json(QJsonObject{{ann.uid + "/x", 1}}));
  EXPECT_EQ(own.status, 200);
  EXPECT_EQ(emulator.readData(base + "/x"), QJsonValue(1));
}

TEST_F(DatabaseTest, BadRequestsAreRefusedWithTheirReason) {
  QString base = "users/" + ann.uid;
  struct Case {
    const char* method;
    QString target;
    QByteArray body;
    const char* reason;  // a part of the error text
  };
  std::string deep(40, '[');
  // Every case is refused with 400. Encoded "." and "[" are decoded and refused as key characters.
  // "a//b" names the same location as "a/b", which triggers the ancestor error. The limitToFirst
  // and shallow queries are refused.
  const Case cases[] = {
      {"PUT", db(base, ann.idToken), "{\"a\":", "couldn't parse JSON"},
      {"PUT", db(base, ann.idToken), R"({"a.b":1})", "a.b"},
      {"PUT", db(base, ann.idToken), R"({"ok":{"x$":1}})", "x$"},
      {"PUT", db(base, ann.idToken), R"({"":1})", "empty"},
      {"PUT", db(base, ann.idToken), QByteArray::fromStdString(deep + std::string(40, ']')),
       "nested too deeply"},
      {"PUT", db(base + "/a%2Eb", ann.idToken), "1", "Invalid path"},
      {"PUT", db(base + "/a%5Bb", ann.idToken), "1", "Invalid path"},
      {"PATCH", db(base, ann.idToken), "[1]", "JSON object"},
      {"PATCH", db(base, ann.idToken), R"({"a":1,"a/b":2})", "ancestor"},
      {"PATCH", db(base, ann.idToken), R"({"a/b":1,"a//b":2})", "ancestor"},
      {"PATCH", db(base, ann.idToken), R"({"a/b.c":1})", "b.c"},
      {"GET", db(base, ann.idToken, "orderBy=%22%24key%22&limitToFirst=1"), {}, "limitToFirst"},
      {"GET", db(base, ann.idToken, "shallow=true"), {}, "shallow"},
  };
  for (const Case& c : cases) {
    Reply reply = emulator.request(c.method, c.target, c.body);
    EXPECT_EQ(reply.status, 400) << c.target.toStdString() << " " << c.body.toStdString();
    EXPECT_TRUE(reply.json()["error"].toString().contains(c.reason))
        << reply.body.toStdString() << " lacks " << c.reason;
  }
  // None of the refused requests wrote anything.
  EXPECT_EQ(emulator.readData(base), QJsonValue::Null);
}

TEST_F(DatabaseTest, PushKeysFollowTheOrderOfPushes) {
  QString list = "users/" + ann.uid + "/list";
  QStringList keys;
  for (int i = 0; i < 20; ++i) {
    // Each POST answers with its generated key under "name", 20 characters long.
    Reply reply = emulator.request("POST", db(list, ann.idToken), json(i));
    ASSERT_EQ(reply.status, 200);
    keys << reply.json()["name"].toString();
    EXPECT_EQ(keys.back().size(), 20);
  }
  QStringList sorted = keys;
  sorted.sort();
  // The keys arrive already sorted, so their text order is the order of the pushes.
  EXPECT_EQ(sorted, keys);
  QJsonObject stored = emulator.readData(list).toObject();
  // Each key holds the value pushed with it.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(stored[keys[i]], QJsonValue(i));
}

TEST_F(DatabaseTest, ConditionalWritesCompareETags) {
  QString node = db("users/" + ann.uid + "/counter", ann.idToken);
  // The emulator sends ETags only when a request asks with X-Firebase-ETag: true.
  CloudEmulator::Headers wantETag{{"X-Firebase-ETag", "true"}};
  // Even an empty location has an ETag.
  Reply empty = emulator.request("GET", node, {}, wantETag);
  ASSERT_FALSE(empty.etag.isEmpty());
  EXPECT_TRUE(emulator.request("GET", node).etag.isEmpty());  // only when asked

  // A matching if-match lets the write through, and the reply carries the new ETag.
  Reply first = emulator.request("PUT", node, "1", {{"if-match", empty.etag}});
  EXPECT_EQ(first.status, 200);
  ASSERT_FALSE(first.etag.isEmpty());
  EXPECT_NE(first.etag, empty.etag);
  EXPECT_EQ(first.etag, emulator.request("GET", node, {}, wantETag).etag);

  // A stale ETag: 412 with the current value and its ETag, nothing written.
  Reply stale = emulator.request("PUT", node, "2", {{"if-match", empty.etag}});
  EXPECT_EQ(stale.status, 412);
  // The refusal carries the current value and its ETag, so a client can retry without another
  // read.
  EXPECT_EQ(stale.json(), QJsonValue(1));
  EXPECT_EQ(stale.etag, first.etag);
  // A silent request is told no value, not even on a refusal.
  Reply staleSilent =
      emulator.request("PUT", db("users/" + ann.uid + "/counter", ann.idToken, "print=silent"), "2",
                       {{"if-match", empty.etag}});
  EXPECT_EQ(staleSilent.status, 412);
  EXPECT_TRUE(staleSilent.body.isEmpty());
  EXPECT_EQ(staleSilent.etag, first.etag);
  // A stale DELETE is refused too, and the value stays 1.
  Reply staleDelete = emulator.request("DELETE", node, {}, {{"if-match", empty.etag}});
  EXPECT_EQ(staleDelete.status, 412);
  EXPECT_EQ(emulator.readData("users/" + ann.uid + "/counter"), QJsonValue(1));

  // stale.etag is the current ETag, so this write goes through.
  Reply second = emulator.request("PUT", node, "2", {{"if-match", stale.etag}});
  EXPECT_EQ(second.status, 200);
  Reply removed = emulator.request("DELETE", node, {}, {{"if-match", second.etag}});
  EXPECT_EQ(removed.status, 200);
  EXPECT_EQ(removed.etag, empty.etag);  // back to the ETag of an empty location
  // QString::replace changes node in place, so this PATCH targets users/<uid>. A PATCH with
  // if-match is refused with 400.
  EXPECT_EQ(
      emulator
          .request("PATCH", node.replace("/counter", ""), R"({"a":1})", {{"if-match", second.etag}})
          .status,
      400);
}

}  // namespace
}  // namespace quillet::test
