// The clip list screen's state over a temporary database, with fake host
// channels and plug-ins on the in-process messenger: the image channel, the
// copy feedback channel, the clipboard watcher, the text clipboard and the URL
// launcher. The clipboard's text is the process's own (offscreen) clipboard.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/windows_clipboard.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/util/logger.h"
#include "app/util/preferences.h"
#include "engine/codec/method_channel.h"
#include "tests/app/platform/fake_host.h"

namespace quillet::test {

class ClipListTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What the fake image channel answers to the next "readImage" calls, in
  // order; an empty queue answers null (no image). An answer may also keep
  // the reply (a clipboard owner that never answers).
  using ImageAnswer = std::function<void(std::unique_ptr<codec::MethodResult>)>;
  static ImageAnswer noImage();
  static ImageAnswer image(const QByteArray& bytes);
  std::deque<ImageAnswer> imageAnswers;

  // How the fake image channel answers "readText"; when empty, with the text
  // of the process's clipboard.
  std::function<void(const codec::MethodCall&, codec::MethodResult&)> textAnswer;
  void answerTextRead(const codec::MethodCall& call, codec::MethodResult& result);

  // Puts text on the process's clipboard (as another program would) and
  // reports the change through the watcher plug-in's channel.
  void copyInAnotherProgram(const QString& text);
  // Reports a clipboard change through the watcher plug-in's channel.
  void reportClipboardChange();

  // The listed clips as the state's live list last delivered them.
  QList<Clip> listed() const;
  // Waits until the live list holds `count` clips.
  bool waitForListed(qsizetype count);
  // Waits until the log holds `count` lines of `level` that start with
  // `prefix`, and checks that no more follow.
  bool waitForLines(LogLevel level, const QString& prefix, int count = 1);

  // The names the feedback channel and the URL launcher were asked for.
  std::vector<std::string> feedback;
  std::vector<std::string> launchedUrls;
  std::vector<std::string> watcherCalls;
  // The texts the text clipboard plug-in was asked to write; it fails while
  // textWriteFails.
  std::vector<QString> writtenTexts;
  bool textWriteFails = false;
  // While holdTextWrites, a write is kept unanswered in heldTextWrite (and
  // the process's clipboard left as it is).
  bool holdTextWrites = false;
  std::unique_ptr<codec::MethodResult> heldTextWrite;
  bool urlLaunchSucceeds = true;
  int imageReads = 0;

  // Clipboard reads waiting before an attempt: runs of the intake that
  // have not ended yet.
  int pendingClipboardWaits = 0;
  std::unique_ptr<ScopedClipboardWait> clipboardWait;

  static Task<void> countedWait(ClipListTest* test, std::chrono::milliseconds duration);

  // The screen's preferences store, over a file of this test's own.
  QTemporaryDir preferencesFolder;
  Preferences preferences{preferencesFolder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<FakeHost> host;
  std::shared_ptr<Database> database;
  std::shared_ptr<AppServices> services;
  std::unique_ptr<ClipListPageState> state;
  std::unique_ptr<LogCapture> log;
};

}  // namespace quillet::test
