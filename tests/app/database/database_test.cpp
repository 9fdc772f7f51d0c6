// The engine layer: opening and refusing files, write transactions, reads
// and live queries, on a small schema of its own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <grp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <vector>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/database/database_error.h"
#include "app/database/live_query.h"
#include "app/database/sql_connection.h"
#include "core/completer.h"
#include "core/wait.h"
#include "tests/app/database/store_fixture.h"

namespace quillet {
namespace {

using test::Recorder;

const Schema& noteSchema() {
  static const Schema schema{{"CREATE TABLE Note (id INTEGER PRIMARY KEY, text TEXT);"
                              "CREATE TABLE Other (id INTEGER PRIMARY KEY);"},
                             {QStringLiteral("Note"), QStringLiteral("Other")}};
  return schema;
}

std::shared_ptr<Database> openNotes(const QString& folder) {
  return waitFor(Database::open(folder, QStringLiteral("notes"), noteSchema()));
}

Task<void> addNote(Database& database, QString text) {
  co_await database.writeTxn([text](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([text](SqlConnection& connection) {
      connection.prepare("INSERT INTO Note (text) VALUES (?1)").bindText(1, text.toUtf8()).run();
    });
  });
}

QStringList notesIn(SqlConnection& connection) {
  QStringList notes;
  auto select = connection.prepare("SELECT text FROM Note ORDER BY id");
  while (select.step()) notes << select.text(0);
  return notes;
}

QStringList readNotes(Database& database) {
  return waitFor(database.read(notesIn));
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

class DatabaseTest : public ::testing::Test {
 protected:
  QString path() const { return Database::filePath(folder.path(), QStringLiteral("notes")); }

  QTemporaryDir folder;
};

TEST_F(DatabaseTest, KeepsCommittedDataAcrossReopening) {
  {
    auto database = openNotes(folder.path());
    EXPECT_EQ(database->path(), path());
    waitFor(addNote(*database, QStringLiteral("first")));
    waitFor(addNote(*database, QStringLiteral("second")));
  }
  auto reopened = openNotes(folder.path());
  EXPECT_EQ(readNotes(*reopened), (QStringList{"first", "second"}));
}

TEST_F(DatabaseTest, RefusesASecondOpeningOfTheSameFile) {
  auto database = openNotes(folder.path());
  // Also under another name of the same folder.
  QTemporaryDir elsewhere;
  const QString link = elsewhere.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(folder.path(), link));
  for (const QString& name : {folder.path(), link}) {
    try {
      openNotes(name);
      ADD_FAILURE() << "opened twice";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.file(), Database::filePath(name, QStringLiteral("notes")));
      EXPECT_EQ(error.reason(), QStringLiteral("it is already open"));
    }
  }
  database.reset();
  EXPECT_NO_THROW(openNotes(link));
}

// Each case leaves a file the database must refuse, and must leave as it was.
struct RefusedFile {
  const char* name;
  std::function<void(const QString& path)> prepare;
  const char* reason;  // a pattern the error's reason matches
};

// A database file of some size, closed (so that everything is in the file
// itself, not in its write-ahead log).
void makeNotesFile(const QString& folder, int notes) {
  auto database = openNotes(folder);
  waitFor(database->writeTxn([notes](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([notes](SqlConnection& connection) {
      for (int i = 0; i < notes; ++i)
        connection.prepare("INSERT INTO Note (text) VALUES (?1)")
            .bindText(1, QByteArray(300, char('a' + i % 26)))
            .run();
    });
  }));
}

TEST_F(DatabaseTest, RefusesFilesThatAreNotItsOwnOrAreDamaged) {
  const std::vector<RefusedFile> cases = {
      {"text file", [](const QString& path) { writeFile(path, "just some notes\n"); },
       "file is not a database"},
      {"header overwritten",
       [this](const QString& path) {
         makeNotesFile(folder.path(), 10);
         QByteArray bytes = fileBytes(path);
         bytes.replace(0, 16, QByteArray(16, 'x'));
         writeFile(path, bytes);
       },
       "file is not a database"},
      {"truncated",
       [this](const QString& path) {
         makeNotesFile(folder.path(), 500);
         writeFile(path, fileBytes(path).left(16 * 4096));
       },
       "the file is damaged"},
      {"newer version",
       [this](const QString& path) {
         makeNotesFile(folder.path(), 1);
         auto database = openNotes(folder.path());
         waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
           co_await transaction.run(
               [](SqlConnection& connection) { connection.exec("PRAGMA user_version = 7"); });
         }));
         (void)path;
       },
       "newer version"},
      {"another program's database",
       [](const QString& path) {
         sqlite3* other = nullptr;
         ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE Recipes (id INTEGER PRIMARY KEY)", nullptr,
                                nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(other);
       },
       "another program"},
      {"our tables under another program's mark",
       [](const QString& path) {
         sqlite3* other = nullptr;
         ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(other,
                                "PRAGMA user_version = 1; PRAGMA application_id = 7;"
                                "CREATE TABLE Note (id INTEGER PRIMARY KEY, text TEXT);"
                                "CREATE TABLE Other (id INTEGER PRIMARY KEY);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(other);
       },
       "another program"},
      {"folder in the file's place", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
       "unable to open"},
  };
  for (const RefusedFile& refused : cases) {
    SCOPED_TRACE(refused.name);
    QTemporaryDir fresh;
    folder.swap(fresh);
    refused.prepare(path());
    const QByteArray before = fileBytes(path());
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files);
    try {
      openNotes(folder.path());
      ADD_FAILURE() << "opened";
    } catch (const DatabaseError& error) {
      const QString message = error.message();
      EXPECT_TRUE(message.startsWith(QStringLiteral("Unable to open the database ") + path()))
          << message.toStdString();
      EXPECT_TRUE(error.reason().contains(QRegularExpression(
          QLatin1String(refused.reason), QRegularExpression::CaseInsensitiveOption)))
          << message.toStdString();
    }
    EXPECT_EQ(fileBytes(path()), before) << "the file was changed";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), filesBefore);
  }
}

// Damage inside a page is not looked for at opening (that would read the
// whole file at every start); the query that meets it fails, and nothing is
// written to the file.
TEST_F(DatabaseTest, AReadOfADamagedPageFailsAndLeavesTheFileAsItWas) {
  makeNotesFile(folder.path(), 500);
  QByteArray bytes = fileBytes(path());
  bytes.replace(10 * 4096, 4096, QByteArray(4096, '\x5a'));
  writeFile(path(), bytes);
  const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files);
  {
    auto database = openNotes(folder.path());
    try {
      readNotes(*database);
      ADD_FAILURE() << "read";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.sqliteCode() & 0xff, SQLITE_CORRUPT) << error.message().toStdString();
      EXPECT_EQ(error.file(), path());
    }
  }
  EXPECT_EQ(fileBytes(path()), bytes) << "the file was changed";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), filesBefore);
}

// Once SQLite has found the file damaged in any statement, a reader's or the
// writer's, the database writes nothing more to it: a later write fails,
// and the file stays byte for byte as it was, also once the database is
// closed.
TEST_F(DatabaseTest, OnceAStatementFindsTheFileDamagedNothingMoreIsWritten) {
  struct Finding {
    const char* name;
    std::function<void(Database&)> find;
  };
  const std::vector<Finding> findings = {
      {"a read of the damaged page",
       [](Database& database) { EXPECT_THROW(readNotes(database), DatabaseError); }},
      {"the writer's update of every row",
       [](Database& database) {
         EXPECT_THROW(waitFor(database.writeTxn([](WriteTransaction& transaction) -> Task<void> {
                        co_await transaction.run([](SqlConnection& connection) {
                          connection.exec("UPDATE Note SET text = 'changed'");
                        });
                      })),
                      DatabaseError);
       }},
      {"a statement told the file is no database",
       [](Database& database) {
         EXPECT_THROW(waitFor(database.read(
                          [](SqlConnection& connection) { connection.fail(SQLITE_NOTADB); })),
                      DatabaseError);
       }},
  };
  for (const Finding& finding : findings) {
    SCOPED_TRACE(finding.name);
    QTemporaryDir fresh;
    folder.swap(fresh);
    makeNotesFile(folder.path(), 500);
    QByteArray bytes = fileBytes(path());
    bytes.replace(10 * 4096, 4096, QByteArray(4096, '\x5a'));
    writeFile(path(), bytes);
    {
      auto database = openNotes(folder.path());
      EXPECT_FALSE(database->isDamaged());
      finding.find(*database);
      EXPECT_TRUE(database->isDamaged());
      try {
        waitFor(addNote(*database, QStringLiteral("after the damage")));
        ADD_FAILURE() << "written";
      } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().startsWith("Unable to write to the database " + path()))
            << error.message().toStdString();
        EXPECT_TRUE(error.reason().contains(QStringLiteral("damaged")));
      }
      EXPECT_EQ(fileBytes(path()), bytes) << "the file was changed";
    }
    EXPECT_EQ(fileBytes(path()), bytes) << "the file was changed at closing";
  }
}

// A transaction that is open when a reader finds the damage rolls back
// instead of committing.
TEST_F(DatabaseTest, AWriteOpenWhenTheDamageIsFoundRollsBack) {
  makeNotesFile(folder.path(), 500);
  QByteArray bytes = fileBytes(path());
  bytes.replace(10 * 4096, 4096, QByteArray(4096, '\x5a'));
  writeFile(path(), bytes);
  auto database = openNotes(folder.path());
  Completer<void> found;
  Task<void> write = database->writeTxn(
      [wait = found.task()](WriteTransaction& transaction) mutable -> Task<void> {
        co_await transaction.run([](SqlConnection& connection) {
          connection.prepare("INSERT INTO Note (text) VALUES ('while it is found')").run();
        });
        co_await wait;
      });
  ASSERT_TRUE(waitUntil([&] { return database->isWriting(); }));
  EXPECT_THROW(readNotes(*database), DatabaseError);
  found.complete();
  EXPECT_THROW(waitFor(std::move(write)), DatabaseError);
  database.reset();
  EXPECT_EQ(fileBytes(path()), bytes) << "the file was changed";
}

TEST_F(DatabaseTest, AFolderThatCannotBeWrittenFailsTheOpening) {
  // A file where the folder should be: no file can be made in it. (The tests
  // may run as root, for whom permissions do not stop anything.)
  writeFile(folder.filePath(QStringLiteral("blocked")), "x");
  const QString blocked = folder.filePath(QStringLiteral("blocked"));
  try {
    waitFor(Database::open(blocked, QStringLiteral("notes"), noteSchema()));
    FAIL() << "opened";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.file(), Database::filePath(blocked, QStringLiteral("notes")));
    EXPECT_TRUE(error.reason().contains(QStringLiteral("unable to open database file")))
        << error.message().toStdString();
  }
}

// A folder that holds the history but that its user has made read-only:
// SQLite cannot make its log beside the file, and the opening says that the
// folder cannot be written. Run in a process of a user whom the permissions
// bind (they do not bind root).
TEST_F(DatabaseTest, AReadOnlyFolderWithAHistorySaysItCannotBeWritten) {
  waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema())).reset();
  const QString file = Database::filePath(folder.path(), QStringLiteral("default"));
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kNobody, kNobody), 0);
  }
  const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(folder.path(), readOnly));
  const QByteArray before = fileBytes(file);

  QProcess opener;
  opener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  opener.setChildProcessModifier([] {
    if (geteuid() != 0) return;
    // Between fork and exec: only calls that are safe there.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(3);
  });
  opener.start(QStringLiteral(QUILLET_OPEN_HELPER), {folder.path()});
  ASSERT_TRUE(opener.waitForFinished(60000));
  EXPECT_EQ(opener.exitCode(), 0);
  const QString expected = "Unable to open the database " + file + ": the folder " + folder.path() +
                           " cannot be written (Permission denied)";
  EXPECT_EQ(opener.readAllStandardOutput().trimmed().toStdString(), expected.toStdString());
  EXPECT_EQ(fileBytes(file), before);
  QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
}

// Installed into every connection opened while it is registered: refuses
// every PRAGMA, so that setting up a reading connection fails after the file
// is open.
int refusePragmas(sqlite3* db, char**, const void*) {
  sqlite3_set_authorizer(
      db,
      [](void*, int action, const char*, const char*, const char*, const char*) {
        return action == SQLITE_PRAGMA ? SQLITE_DENY : SQLITE_OK;
      },
      nullptr);
  return SQLITE_OK;
}

TEST_F(DatabaseTest, AConnectionWhoseSetUpFailsClosesItsHandle) {
  openNotes(folder.path()).reset();
  sqlite3_int64 usedBefore = 0;
  sqlite3_int64 highest = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &usedBefore, &highest, 0);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(refusePragmas));
  try {
    SqlConnection connection(path(), SqlConnection::Access::ReadOnly);
    ADD_FAILURE() << "a refused pragma went unnoticed";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.sqliteCode(), SQLITE_AUTH) << error.message().toStdString();
  }
  sqlite3_reset_auto_extension();
  // What SQLite allocated for the connection is given back (the leak check
  // of the sanitizer build also reports the handle itself).
  sqlite3_int64 usedAfter = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &usedAfter, &highest, 0);
  EXPECT_EQ(usedAfter, usedBefore);
}

TEST_F(DatabaseTest, AFailingActionRollsBackAndPassesItsFailureOn) {
  auto database = openNotes(folder.path());
  waitFor(addNote(*database, QStringLiteral("kept")));
  auto failing = database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("INSERT INTO Note (text) VALUES ('dropped')").run();
    });
    throw StateError(QStringLiteral("no"));
  });
  EXPECT_THROW(waitFor(std::move(failing)), StateError);
  EXPECT_FALSE(database->isWriting());
  EXPECT_EQ(readNotes(*database), QStringList{"kept"});

  // A failing statement is a failing action too.
  auto badStatement = database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("INSERT INTO Note (text) VALUES ('dropped')").run();
      connection.prepare("INSERT INTO Note (id) VALUES (1)").run();  // the key is taken
    });
  });
  EXPECT_THROW(waitFor(std::move(badStatement)), DatabaseError);
  EXPECT_EQ(readNotes(*database), QStringList{"kept"});

  // And the database goes on working.
  waitFor(addNote(*database, QStringLiteral("after")));
  EXPECT_EQ(readNotes(*database), (QStringList{"kept", "after"}));
}

// The write-ahead log is cut back once a checkpoint has copied it into the
// file, whether one large write or many small ones filled it; the data stays.
TEST_F(DatabaseTest, TheLogIsKeptWithinItsLimit) {
  struct Case {
    const char* name;
    int writes;
    qsizetype bytes;
  };
  const Case cases[] = {{"one large write", 1, 10 * 1024 * 1024},
                        {"many small writes", 100, 100 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    auto database = openNotes(dir.path());
    const QString log = database->path() + QStringLiteral("-wal");
    for (int i = 0; i < c.writes; ++i)
      waitFor(addNote(*database, QString::number(i) + QString(c.bytes, QLatin1Char('w'))));
    EXPECT_LE(QFileInfo(log).size(), Database::kLogSizeLimit);
    const QStringList notes = readNotes(*database);
    ASSERT_EQ(notes.size(), c.writes);
    EXPECT_EQ(notes.constLast().size(), QString::number(c.writes - 1).size() + c.bytes);
  }
}

TEST_F(DatabaseTest, GivesTheActionsResult) {
  auto database = openNotes(folder.path());
  const qint64 id = waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<qint64> {
    co_return co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("INSERT INTO Note (text) VALUES ('x')").run();
      return connection.lastInsertRowId();
    });
  }));
  EXPECT_EQ(id, 1);
}

TEST_F(DatabaseTest, RunsWriteTransactionsOneAtATimeInTheOrderAsked) {
  auto database = openNotes(folder.path());
  QStringList log;
  Completer<void> releaseFirst;
  auto writer = [&](QString name, bool waitForRelease) {
    return database->writeTxn([&, name,
                               waitForRelease](WriteTransaction& transaction) -> Task<void> {
      log << name + QStringLiteral(" starts");
      co_await transaction.run([name](SqlConnection& connection) {
        connection.prepare("INSERT INTO Note (text) VALUES (?1)").bindText(1, name.toUtf8()).run();
      });
      if (waitForRelease) co_await releaseFirst.task();
      log << name + QStringLiteral(" ends");
    });
  };
  auto first = writer(QStringLiteral("a"), true);
  auto second = writer(QStringLiteral("b"), false);
  auto third = writer(QStringLiteral("c"), false);
  ASSERT_TRUE(waitUntil([&] { return !log.isEmpty(); }));
  // While the first waits, its row is not visible to readers, and the others
  // wait behind it (the read gives them turns of the event loop to start in).
  EXPECT_TRUE(readNotes(*database).isEmpty());
  EXPECT_EQ(log, QStringList{"a starts"});
  EXPECT_TRUE(database->isWriting());
  releaseFirst.complete();
  waitFor(std::move(third));
  EXPECT_TRUE(first.isReady() && second.isReady());
  EXPECT_EQ(log, (QStringList{"a starts", "a ends", "b starts", "b ends", "c starts", "c ends"}));
  EXPECT_EQ(readNotes(*database), (QStringList{"a", "b", "c"}));
}

// What the app waits for before it ends: every write it asked for, those
// its commits asked for included, and nothing more once none is left.
TEST_F(DatabaseTest, FinishWritesWaitsForEveryWriteAskedFor) {
  auto database = openNotes(folder.path());
  waitFor(database->finishWrites());

  Completer<void> release;
  detach(database->writeTxn([&](WriteTransaction& transaction) -> Task<void> {
    co_await release.task();
    co_await transaction.run([](SqlConnection& connection) {
      connection.exec("INSERT INTO Note (text) VALUES ('held')");
    });
    transaction.onCommit([&] { detach(addNote(*database, QStringLiteral("after commit"))); });
  }));
  detach(addNote(*database, QStringLiteral("queued")));
  Task<void> finished = database->finishWrites();
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished.isReady());
  release.complete();
  waitFor(std::move(finished));
  EXPECT_FALSE(database->isWriting());
  EXPECT_EQ(readNotes(*database), (QStringList{"held", "queued", "after commit"}));
}

Stream<QStringList> notesStream(const std::shared_ptr<Database>& database) {
  return watchQuery<QStringList>(database, {QStringLiteral("Note")}, notesIn);
}

TEST_F(DatabaseTest, LiveQueryEmitsAtOnceAndAfterEachCommitOfItsTable) {
  auto database = openNotes(folder.path());
  waitFor(addNote(*database, QStringLiteral("one")));
  Recorder<QStringList> notes(notesStream(database));
  EXPECT_EQ(notes.waitForValues(1), QStringList{"one"});

  waitFor(addNote(*database, QStringLiteral("two")));
  EXPECT_EQ(notes.waitForValues(2), (QStringList{"one", "two"}));

  // A write of another table does not run the query again, nor does a write
  // that changed no rows of its table: had either, the third emission would
  // not hold the third note.
  waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("INSERT INTO Other DEFAULT VALUES").run();
    });
  }));
  waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
    co_await transaction.run([](SqlConnection& connection) {
      connection.prepare("DELETE FROM Note WHERE id = 99").run();
    });
  }));
  waitFor(addNote(*database, QStringLiteral("three")));
  EXPECT_EQ(notes.waitForValues(3), (QStringList{"one", "two", "three"}));

  // Nor does a rolled-back write.
  EXPECT_THROW(waitFor(database->writeTxn([](WriteTransaction& transaction) -> Task<void> {
                 co_await transaction.run([](SqlConnection& connection) {
                   connection.prepare("DELETE FROM Note").run();
                 });
                 throw StateError(QStringLiteral("undo"));
               })),
               StateError);
  waitFor(addNote(*database, QStringLiteral("four")));
  EXPECT_EQ(notes.waitForValues(4), (QStringList{"one", "two", "three", "four"}));

  // After the listener stops, nothing more reaches it (the pause gives a
  // wrong emission the time to arrive).
  notes.cancel();
  waitFor(addNote(*database, QStringLiteral("five")));
  waitFor(delay(std::chrono::milliseconds(50)));
  EXPECT_EQ(notes.values.size(), 4u);
}

TEST_F(DatabaseTest, AWatchEndsWithItsSubscriptionAlsoWhileACommitIsBeingTold) {
  auto database = openNotes(folder.path());
  int first = 0;
  int second = 0;
  Subscription secondWatch;
  Subscription firstWatch = database->onTablesChanged({QStringLiteral("Note")}, [&] {
    ++first;
    secondWatch.cancel();
  });
  secondWatch = database->onTablesChanged({QStringLiteral("Note")}, [&] { ++second; });
  waitFor(addNote(*database, QStringLiteral("one")));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  firstWatch = Subscription();
  waitFor(addNote(*database, QStringLiteral("two")));
  EXPECT_EQ(first, 1);
}

TEST_F(DatabaseTest, LiveQueryFoldsABurstOfCommitsIntoOneMoreRun) {
  auto database = openNotes(folder.path());
  // The query stops at a gate after reading, so that commits pile up while
  // it runs.
  auto gate = std::make_shared<std::counting_semaphore<>>(0);
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto gated = watchQuery<QStringList>(database, {QStringLiteral("Note")},
                                       [gate, runs](SqlConnection& connection) {
                                         QStringList notes = notesIn(connection);
                                         ++*runs;
                                         gate->acquire();
                                         return notes;
                                       });
  Recorder<QStringList> notes(gated);
  ASSERT_TRUE(waitUntil([&] { return runs->load() == 1; }));
  for (int i = 0; i < 10; ++i) waitFor(addNote(*database, QString::number(i)));
  gate->release(100);
  // The first run read the empty table; the ten commits made one more run.
  EXPECT_EQ(notes.waitForValues(2).size(), 10);
  EXPECT_EQ(runs->load(), 2);
  EXPECT_TRUE(notes.values.front().isEmpty());
}

TEST_F(DatabaseTest, LiveQueryReportsAFailedRunAndRecoversAtTheNextCommit) {
  auto database = openNotes(folder.path());
  auto failNext = std::make_shared<std::atomic<bool>>(true);
  auto flaky = watchQuery<QStringList>(database, {QStringLiteral("Note")},
                                       [failNext](SqlConnection& connection) {
                                         if (failNext->exchange(false))
                                           connection.prepare("SELECT * FROM Missing");
                                         return notesIn(connection);
                                       });
  Recorder<QStringList> notes(flaky);
  ASSERT_TRUE(waitUntil([&] { return notes.errors.size() == 1; }));
  EXPECT_THROW(std::rethrow_exception(notes.errors.front()), DatabaseError);
  EXPECT_TRUE(notes.values.empty());
  waitFor(addNote(*database, QStringLiteral("back")));
  EXPECT_EQ(notes.waitForValues(1), QStringList{"back"});
}

}  // namespace
}  // namespace quillet
