// WindowsStartup: the screen the app shows while it starts.
//
// The entry point installs it as the root of the user interface. It starts
// the start-up operation (initializeApp) once, when it is made, and never
// again, however often it rebuilds (a change of the system's language
// rebuilds it). While the operation runs it shows, in the user's language,
// a progress indicator and "Starting Quillet…"; when the operation fails, the
// failure text (selectable, each line centred) and nothing else: there is no
// retry, the user closes and reopens the app. When the operation succeeds it
// keeps the app's services the operation gave, makes the root application
// (QuilletApp) over them and shows that in its place; its own start-up page
// is dropped.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/ui/support/scoped_task.h"
#include "core/task.h"

class QLabel;
class QStackedLayout;

namespace quillet {

struct AppServices;
class RootApplication;
class Spinner;

class WindowsStartup : public QWidget {
  Q_OBJECT

 public:
  using Operation = std::function<Task<std::shared_ptr<AppServices>>()>;
  using AppFactory = std::function<QWidget*(std::shared_ptr<AppServices>)>;

  enum class Status { kRunning, kFailed, kSucceeded };

  // The app's start-up screen: initializeApp, then QuilletApp.
  explicit WindowsStartup(QWidget* parent = nullptr);
  // The same with another operation and root application (tests).
  WindowsStartup(Operation operation, AppFactory makeApp, QWidget* parent = nullptr);

  Status status() const { return status_; }
  // The failure's text (without the fixed sentence), once failed.
  const QString& failure() const { return failure_; }
  // The root application and the services it was made over, once the
  // operation has succeeded.
  QWidget* app() const { return app_; }
  const std::shared_ptr<AppServices>& services() const { return services_; }

  // Builds the start-up page's texts again (what a change of language does).
  void rebuild();

 Q_SIGNALS:
  // The operation has ended, with success or failure.
  void finished();

 private:
  ScopedTask run(Task<std::shared_ptr<AppServices>> operation);

  QStackedLayout* stack_;
  RootApplication* startupApp_;
  QWidget* progress_;
  Spinner* spinner_;
  QLabel* starting_;
  QLabel* failureLabel_;
  AppFactory makeApp_;
  std::shared_ptr<AppServices> services_;
  QWidget* app_ = nullptr;
  Status status_ = Status::kRunning;
  QString failure_;
};

}  // namespace quillet
