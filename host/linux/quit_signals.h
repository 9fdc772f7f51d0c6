// QuitSignals: SIGTERM, SIGINT and SIGHUP as a request to quit.
//
// A desktop session ends its programs with SIGTERM (or SIGHUP) at logout and
// shut-down, a terminal with SIGINT; their default action ends the process
// where it stands, so the app's last writes would be lost and the database
// left unclosed. While a QuitSignals lives, the first of the three only
// emits received() on the event loop, and the program quits as its Quit item
// does. That quit waits for the app to store what was copied just before;
// a second signal meanwhile ends the process at once, as the first would
// have without a QuitSignals: its default action is back from the first on.
//
// The handler writes the signal number to a pipe and does nothing else (a
// write is safe in a signal handler; Qt is not); a socket notifier on the
// pipe's other end reads it on the event loop. One object per process: the
// handlers are the process's, and the default actions come back when it goes.
//
//   QuitSignals quitSignals;
//   QObject::connect(&quitSignals, &QuitSignals::received, &window, &QWidget::close);
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillet::host {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

  // False when the pipe could not be made: the signals keep their default
  // action then.
  bool isWatching() const { return notifier_ != nullptr; }

 Q_SIGNALS:
  // One of the signals arrived (the first; a later one ends the process).
  void received(int signalNumber);

 private:
  void readPending();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillet::host
