// Figures of the cloud kit against the local emulator, each beside the same
// work done by a bare client (QNetworkAccessManager, one connection) on the
// same server in the same run:
//   - a set by one client reaching another client's child-changed listener,
//     median, beside a bare GET of that node;
//   - the initial child-added events of a node of 10,000 clip maps, beside
//     one GET of the node and parsing its JSON;
//   - 1,000 small sets in a row (persistence on, as the app runs), beside the
//     same PUTs sent one after the other on one connection; median of three.
#include <QCborMap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/figure.h"
#include "cloud/app.h"
#include "cloud/auth.h"
#include "cloud/auth_client.h"
#include "cloud/database.h"
#include "cloud/database_client.h"
#include "cloud/http_client.h"
#include "cloud/json.h"
#include "core/network_reply.h"
#include "core/wait.h"
#include "tests/support/cloud_emulator.h"

namespace cloud = quillet::cloud;

namespace {

using quillet::bench::median;
using quillet::bench::reportRatio;

// Each of the two timed loops in setToListener, the kit's and the bare one, runs this many times.
constexpr int kLatencyRounds = 200;
// The big node's child count; the initial child-added wait must count up to exactly this.
constexpr int kBigNode = 10000;
constexpr int kBigRounds = 5;
// Each round issues 1,000 sets, but the keys cycle through 50 names (i % 50), so later sets
// overwrite earlier ones.
constexpr int kSmallSets = 1000;
constexpr int kSmallSetRounds = 3;

// Nanoseconds to fractional milliseconds, so short requests keep their sub-millisecond part.
double elapsedMs(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1e6;
}

// A map shaped like a clip's cloud node (26 keys, a text of some length).
QCborMap clipMap(int i) {
  QCborMap map;
  map.insert(QStringLiteral("content"),
             QStringLiteral("Copied text number %1 with a few more words in it "
                            "to make it look like a real clip of text")
                 .arg(i));
  map.insert(QStringLiteral("favourite"), false);
  map.insert(QStringLiteral("priority"), 0);
  map.insert(QStringLiteral("state"), 0);
  map.insert(QStringLiteral("tags"), QStringLiteral(""));
  // Since 7919 and 10000 share no factor, the 10,000 clips get distinct timestamps in scrambled
  // order: i=2 gives 15838 % 10000 = 5838.
  map.insert(QStringLiteral("timestamp"), qint64(1765712345000) + (i * 7919) % kBigNode);
  map.insert(QStringLiteral("safeBox"), false);
  map.insert(QStringLiteral("folderId"), 0);
  map.insert(QStringLiteral("title"), QStringLiteral(""));
  // Zero-padded to 32 hexadecimal digits, the length of an MD5 digest: i=255 ends in "0ff".
  map.insert(QStringLiteral("contentHash"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
  map.insert(QStringLiteral("payloadType"), 0);
  map.insert(QStringLiteral("imageId"), QStringLiteral(""));
  map.insert(QStringLiteral("imageStorageKey"), QStringLiteral(""));
  map.insert(QStringLiteral("imageThumbnailStorageKey"), QStringLiteral(""));
  map.insert(QStringLiteral("imageWidth"), 0);
  map.insert(QStringLiteral("imageHeight"), 0);
  map.insert(QStringLiteral("imageByteSize"), 0);
  map.insert(QStringLiteral("imageThumbnailByteSize"), 0);
  map.insert(QStringLiteral("sourceApp"), QStringLiteral("editor"));
  map.insert(QStringLiteral("device"), QStringLiteral("desktop"));
  map.insert(QStringLiteral("createdAt"), qint64(1765712345000) + i);
  map.insert(QStringLiteral("updatedAt"), qint64(1765712345000) + i);
  map.insert(QStringLiteral("language"), QStringLiteral("en"));
  map.insert(QStringLiteral("length"), 80);
  map.insert(QStringLiteral("pinnedAt"), 0);
  map.insert(QStringLiteral("version"), 1);
  return map;
}

// The bare client: one QNetworkAccessManager, requests one after the other.
class BareClient {
 public:
  // Built on the kit's HttpClient with the same extra CA certificates, so both sides reach the
  // emulator the same way.
  BareClient(const cloud::AppOptions& options, QString token)
      : http_(options.extraCaCertificatesFile),
        base_(options.databaseURL),
        token_(std::move(token)) {}

  QNetworkRequest request(const QString& path, bool silent) {
    // The REST address is base/path.json?auth=token; put() adds print=silent to its requests.
    QString url = base_ + QLatin1Char('/') + path + QStringLiteral(".json?auth=") + token_;
    if (silent) url += QStringLiteral("&print=silent");
    QNetworkRequest request = http_.request(QUrl(url));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
  }

  // Blocks until the reply finishes; a failure is only printed and whatever body arrived is still
  // returned, so the timing goes on.
  QByteArray run(QNetworkReply* reply) {
    quillet::waitFor(quillet::finished(reply));
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
      std::fprintf(stderr, "bare request failed: %s\n", qPrintable(reply->errorString()));
    // Deleted later, after its body has been read.
    reply->deleteLater();
    return body;
  }

  QByteArray get(const QString& path) { return run(http_.manager().get(request(path, false))); }
  void put(const QString& path, const QByteArray& json) {
    run(http_.manager().put(request(path, true), json));
  }

 private:
  cloud::HttpClient http_;
  QString base_;
  QString token_;
};

// A second client of the kit (another device), signed in as the same user.
struct SecondKit {
  // Members are built in declaration order, and each initializer below uses the ones declared
  // before it.
  std::shared_ptr<cloud::HttpClient> http;
  std::shared_ptr<cloud::AuthClient> auth;
  std::shared_ptr<cloud::DatabaseClient> database;

  SecondKit(const cloud::AppOptions& options, const QString& googleToken)
      : http(std::make_shared<cloud::HttpClient>(options.extraCaCertificatesFile)),
        auth(std::make_shared<cloud::AuthClient>(http, options, nullptr)),
        database(std::make_shared<cloud::DatabaseClient>(http, auth, options)) {
    // Set up before the sign-in; the constructor returns only once this second client is signed
    // in.
    database->followUser();
    quillet::waitFor(auth->signInWithCredential({googleToken, {}}));
  }
};

bool setToListener(cloud::App& app, SecondKit& writer, BareClient& bare, const QString& base) {
  const QString node = base + QStringLiteral("/latency");
  // Seeds the child x with -1 before listening, so the child-added listener has a child to report.
  quillet::waitFor(app.database().ref(node + QStringLiteral("/x")).set(QCborValue(-1)));
  // Starts at -2; the child-added listener turns it to -1, showing both listeners are attached
  // before any timing starts.
  qint64 seen = -2;
  auto subscription = app.database().ref(node).onChildChanged().listen(
      [&](const cloud::DataSnapshot& snapshot) { seen = snapshot.value().toInteger(); });
  auto added = app.database().ref(node).onChildAdded().listen(
      [&](const cloud::DataSnapshot&) { seen = -1; });
  quillet::waitUntil([&] { return seen == -1; });

  std::vector<double> latencies, gets;
  for (int i = 0; i < kLatencyRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    // The second client writes i; the clock stops when the first app's child-changed listener
    // reports i, so the figure covers the write and its delivery.
    quillet::detach(writer.database->write(node + QStringLiteral("/x"), QCborValue(i), false));
    // A value not reported within waitUntil's limit fails the whole figure.
    if (!quillet::waitUntil([&] { return seen == i; })) return false;
    latencies.push_back(elapsedMs(timer));
  }
  // The reference: bare GETs of the same child, one after the other, on one connection.
  for (int i = 0; i < kLatencyRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    bare.get(node + QStringLiteral("/x"));
    gets.push_back(elapsedMs(timer));
  }
  return reportRatio(QStringLiteral("set to another client's child-changed listener, median"),
                     median(latencies), median(gets), QStringLiteral("ms"), 3);
}

bool initialChildAdded(cloud::App& app, BareClient& bare, const QString& base) {
  const QString node = base + QStringLiteral("/big");
  QCborMap all;
  for (int i = 0; i < kBigNode; ++i) all.insert(QStringLiteral("clip%1").arg(i), clipMap(i));
  // The node is written by one bare PUT, so the kit's own writes play no part in the setup.
  bare.put(node, cloud::toJson(all));

  std::vector<double> kit, reference;
  for (int round = 0; round < kBigRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    int count = 0;
    // Ordered by the scrambled timestamps, so the event order differs from the order of the keys.
    auto subscription = app.database()
                            .ref(node)
                            .orderByChild(QStringLiteral("timestamp"))
                            .onChildAdded()
                            .listen([&](const cloud::DataSnapshot&) { ++count; });
    // Fewer than kBigNode events within 60 seconds fails the figure.
    if (!quillet::waitUntil([&] { return count == kBigNode; }, std::chrono::seconds(60)))
      return false;
    kit.push_back(elapsedMs(timer));
    // Cancelled before the bare timing, so this listener does no work during the GET; each round
    // subscribes afresh.
    subscription.cancel();

    timer.restart();
    const QByteArray body = bare.get(node);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // The reference is one GET plus a JSON parse; a wrong child count fails the figure.
    if (document.object().size() != kBigNode) return false;
    reference.push_back(elapsedMs(timer));
  }
  return reportRatio(QStringLiteral("initial child-added events of 10,000 clip maps"), median(kit),
                     median(reference), QStringLiteral("ms"), 2);
}

bool smallSets(cloud::App& app, BareClient& bare, const QString& base) {
  const QString node = base + QStringLiteral("/small");
  std::vector<double> kit, reference;
  for (int round = 0; round < kSmallSetRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    // All sets are started before any is awaited, so they are in flight together, unlike the bare
    // PUTs sent one after the other.
    std::vector<quillet::Task<void>> writes;
    writes.reserve(kSmallSets);
    for (int i = 0; i < kSmallSets; ++i)
      writes.push_back(
          app.database().ref(node + QStringLiteral("/k%1").arg(i % 50)).set(QCborValue(i)));
    for (auto& write : writes) quillet::waitFor(std::move(write), std::chrono::seconds(120));
    kit.push_back(elapsedMs(timer));

    timer.restart();
    for (int i = 0; i < kSmallSets; ++i)
      bare.put(node + QStringLiteral("/b%1").arg(i % 50), QByteArray::number(i));
    reference.push_back(elapsedMs(timer));
  }
  return reportRatio(QStringLiteral("1,000 small sets in a row, median"), median(kit),
                     median(reference), QStringLiteral("ms"), 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  // Gives the event loop that the waits and network replies run on.
  QCoreApplication application(argc, argv);
  QTemporaryDir home;
  // Points the data home at a temporary folder, so what the run stores there is removed at exit.
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  // No keyring: the bench keeps no session.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillet-bench-bus");
  try {
    quillet::test::CloudEmulator emulator;
    const cloud::AppOptions options = emulator.appOptions();
    const quillet::test::GoogleTestAccount account(QStringLiteral("bench"),
                                                   QStringLiteral("bench@example.com"));

    cloud::App* app = quillet::waitFor(cloud::App::initializeApp(options));
    // Enabled before any write, as the app runs.
    app->database().setPersistenceEnabled(true);
    // Signs in with a Google ID token the emulator mints for the test account.
    const cloud::User user = quillet::waitFor(
        app->auth().signInWithCredential({emulator.mintGoogleIdToken(account), {}}));
    // Every node the run writes lies under the signed-in user's own path.
    const QString base = QStringLiteral("users/") + user.uid;
    // The bare client authenticates its requests with the signed-in user's ID token.
    BareClient bare(options, quillet::waitFor(app->auth().idToken()));
    // Signs in with a freshly minted token for the same account, acting as another device.
    SecondKit writer(options, emulator.mintGoogleIdToken(account));

    bool ok = setToListener(*app, writer, bare, base);
    // Each figure is called before the && so it always runs; ok turns false if any figure fails.
    ok = initialChildAdded(*app, bare, base) && ok;
    ok = smallSets(*app, bare, base) && ok;
    // Deleted before the emulator is destroyed at the end of the try block.
    cloud::App::deleteDefaultAppForTesting();
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    // Any exception, from the emulator or a wait, ends the run with exit status 1.
    std::fprintf(stderr, "bench_cloud: %s\n", error.what());
    return 1;
  }
}
