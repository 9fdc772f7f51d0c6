// The Windows host under Wine, for one test: quillet_desk.exe with the
// scripted app module (programs/test_app_module.cpp) as data\app.so, laid out
// in a fresh folder as installed, started with `wine` in the prefix that the
// test run shares (WINEPREFIX) on the test desktop ($DISPLAY, with a tray).
// The module connects back over loopback TCP and takes commands as frames.
//
// WineHelper is the other program on that desktop (programs/wine_helper.cpp).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <optional>

#include "engine/codec/method_codec.h"
#include "engine/codec/value.h"

namespace quillet::test {

// The Windows path Wine gives a file of this machine ("Z:\tmp\...").
QString windowsPath(const QString& unixPath);
// The environment of a Wine program: the shared prefix, quiet, no Mono/Gecko.
QProcessEnvironment wineEnvironment();

class WineHost {
 public:
  struct Options {
    QStringList environment;  // NAME=value
    QByteArray settingsJson;  // quillet-settings.json beside the program
    QStringList arguments;    // after the program's name
  };
  WineHost();
  explicit WineHost(const Options& options);
  ~WineHost();

  bool isStarted() const { return started_; }

  // Sends a command map ("op" and fields; an "id" is added) and waits for
  // its answer (an empty map when none came).
  codec::Map request(const QString& op, codec::Map fields = {});
  // Sends a command without waiting; its id for answerTo().
  int post(const QString& op, codec::Map fields = {});
  // Waits for the answer to that command (an empty map when none came).
  codec::Map answerTo(int id);
  // A method call on a channel and its decoded reply (nullopt: undecodable
  // or no answer).
  std::optional<codec::MethodReply> call(const QString& channel, const QString& method,
                                         const codec::Value& arguments = {});
  // The same call sent without waiting; its id for replyTo().
  int postCall(const QString& channel, const QString& method, const codec::Value& arguments = {});
  std::optional<codec::MethodReply> replyTo(int id);

  bool waitForEvents(const QString& name, int count);
  int eventCount(const QString& name) const;
  // The events of that name so far, in order.
  QList<codec::Map> events(const QString& name) const;
  std::int64_t lastEventTicks(const QString& name) const;

  // Waits for the program to end: its exit code, or -1 when it did not end in
  // time or crashed.
  int waitForExit();
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }

 private:
  void readFrames();

  QTemporaryDir dir_;
  QTcpServer server_;
  QTcpSocket* socket_ = nullptr;
  QProcess process_;
  QByteArray pending_;
  QList<codec::Map> answers_;
  QList<codec::Map> events_;
  int nextId_ = 1;
  bool started_ = false;
};

class WineHelper {
 public:
  WineHelper();
  ~WineHelper();
  // One command line; the answer line ("ok ..." or "error ...").
  QString command(const QString& line);

 private:
  QProcess process_;
};

// A field of an answer map (a null value when absent).
const codec::Value& field(const codec::Map& map, const char* key);
std::int64_t intOf(const codec::Value& value);

}  // namespace quillet::test
