// The roots of the user interface that the entry points install.
//
// The screens of the app (the start-up screen with its progress and failure
// texts in the user's language, the root application with its routes, the
// settings application) are not part of the app yet. Until they are, the
// start-up screen is the plain one below: it runs initializeApp() once, says
// in English that Quillet is starting, shows the failure if there is one, and
// shows nothing after success.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillet {

// The start-up screen that main() installs.
QWidget* createStartupScreen();
// The root of settingsMain(): an empty view until the settings screen exists.
QWidget* createSettingsApp();

// The plain start-up screen.
class StartupScreen : public QWidget {
  Q_OBJECT

 public:
  explicit StartupScreen(QWidget* parent = nullptr);

  // Set once the start-up sequence has ended; the failure's text on failure.
  bool hasFinished() const { return finished_; }
  const std::optional<QString>& failure() const { return failure_; }

 Q_SIGNALS:
  void finished();

 private:
  void showFailure(const QString& text);

  QLabel* label_;
  bool finished_ = false;
  std::optional<QString> failure_;
};

}  // namespace quillet
