// The real quillet_desk, started for one test on the test desktop ($DISPLAY,
// with a tray), with the bridge module (desktop_app_module.cpp) as its app.
// The program and the module are copied into a fresh folder, as they are laid
// out when installed: quillet_desk, data/libapp.so, quillet-settings.json.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

#include <memory>

namespace quillet::test {

class DesktopHost {
 public:
  // extraEnvironment: NAME=value entries; settingsJson: the deployment
  // settings beside the program (none when empty).
  // arguments: the program's command line after its name, as raw bytes.
  explicit DesktopHost(const QStringList& extraEnvironment = {},
                       const QByteArray& settingsJson = {},
                       const QList<QByteArray>& arguments = {});
  ~DesktopHost();

  // True once the module reported that it started.
  bool isStarted() const { return started_; }

  // Sends a command (an "id" is added) and waits for its answer.
  QJsonObject request(QJsonObject command);
  QJsonObject call(const QString& channel, const QString& method,
                   const QJsonValue& args = QJsonValue());

  // Waits until at least count events of that name arrived.
  bool waitForEvents(const QString& name, int count);
  int eventCount(const QString& name) const;
  QJsonObject lastEvent(const QString& name) const;

  // Waits for the program to end; its exit code, or -1 when it crashed or
  // did not end in time.
  int waitForExit();
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }
  QByteArray standardError() { return process_.readAllStandardError(); }

 private:
  void readLines();

  QTemporaryDir dir_;
  QLocalServer server_;
  QLocalSocket* socket_ = nullptr;
  QProcess process_;
  QByteArray pending_;
  QList<QJsonObject> answers_;
  QList<QJsonObject> events_;
  int nextId_ = 1;
  bool started_ = false;
};

// Runs a program to its end and gives its standard output (empty on failure).
QByteArray runTool(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {});

// The first window of that class name (visible ones only, if asked), or 0.
unsigned long findWindow(const QString& className, bool onlyVisible);
// A window's rectangle on the screen.
QRect windowGeometry(unsigned long window);
// Whether the test desktop is there (DISPLAY set and answering).
bool haveTestDesktop();

}  // namespace quillet::test
