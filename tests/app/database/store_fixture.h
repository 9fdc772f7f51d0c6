// Shared helpers of the database tests: a fresh database in a temporary
// folder, a recorder of stream emissions, and a recording sync entry.
#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/database/app_schema.h"
#include "app/database/clip_list.h"
#include "app/database/database.h"
#include "app/database/sync_entry.h"
#include "app/model/clip.h"
#include "core/completer.h"
#include "core/stream.h"
#include "core/wait.h"

namespace quillet::test {

// A database with the app's tables, fresh for each test.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    database = waitFor(Database::open(folder.path(), QStringLiteral("default"), appSchema()));
  }

  QTemporaryDir folder;
  std::shared_ptr<Database> database;
};

// Everything a stream emits, in order.
template <typename T>
class Recorder {
 public:
  explicit Recorder(const Stream<T>& stream)
      : subscription_(
            stream.listen([this](const T& value) { values.push_back(value); },
                          [this](std::exception_ptr error) { errors.push_back(error); })) {}

  // Waits until `count` values have come and gives the last one.
  const T& waitForValues(std::size_t count) {
    EXPECT_TRUE(waitUntil([&] { return values.size() >= count; }))
        << "got " << values.size() << " of " << count << " values";
    if (values.empty()) throw std::runtime_error("nothing was emitted");
    return values.back();
  }
  void cancel() { subscription_.cancel(); }

  std::vector<T> values;
  std::vector<std::exception_ptr> errors;

 private:
  Subscription subscription_;
};

// Installs a sync entry that records what the stores hand to the cloud sync,
// and puts the previous one back at the end.
class RecordingSync {
 public:
  struct Call {
    QString kind;  // "insert", "update" or "delete"
    Clip clip;
    bool afterCommit;  // the write's transaction had ended
  };

  explicit RecordingSync(std::shared_ptr<Database> database);
  ~RecordingSync();
  RecordingSync(const RecordingSync&) = delete;
  RecordingSync& operator=(const RecordingSync&) = delete;

  QStringList kinds() const;

  std::vector<Call> calls;

 private:
  SyncEntry previous_;
  std::vector<Completer<void>> unfinished_;
};

// A new text clip as the clipboard intake makes one.
Clip textClip(const QString& content, qint64 timestamp, std::optional<qint64> priority = 10,
              std::optional<qint64> state = 0);

// The contents of a list of clips, in order.
QStringList contents(const QList<Clip>& clips);
QStringList contents(const ClipList& clips);

}  // namespace quillet::test
