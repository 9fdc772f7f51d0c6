/*
 * Builds the plain start-up screen: a busy bar over a label, and one detached task that runs
 * initializeApp(). When that task ends, the bar is hidden, then either the failure is shown or the
 * label is hidden, the screen marks itself finished and emits finished(). A screen that was
 * destroyed meanwhile is not touched.
 */
#include "app/startup/root_views.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/startup/initialize_app.h"
#include "core/errors.h"

namespace quillet {

QWidget* createStartupScreen() {
  return new StartupScreen;
}

QWidget* createSettingsApp() {
  return new QWidget;
}

StartupScreen::StartupScreen(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  auto* progress = new QProgressBar(this);
  progress->setRange(0, 0);  // no end known: a busy indicator
  label_->setText(QStringLiteral("Starting Quillet…"));
  label_->setAlignment(Qt::AlignCenter);
  layout->addStretch();
  layout->addWidget(progress);
  layout->addWidget(label_);
  layout->addStretch();

  // Started once, with the screen; the screen may be gone when it ends.
  auto run = [](QPointer<StartupScreen> screen, QProgressBar* progress) -> Task<void> {
    std::optional<QString> failure;
    try {
      co_await initializeApp();
    } catch (const std::exception& error) {
      failure = describeError(error);
    }
    // QPointer becomes null once the screen is destroyed, and the bar is the screen's child, so
    // neither is used after that.
    if (!screen) co_return;
    progress->hide();
    if (failure) {
      screen->showFailure(*failure);
    } else {
      screen->label_->hide();
    }
    screen->finished_ = true;
    Q_EMIT screen->finished();
  };
  detach(run(this, progress));
}

// Keeps the text for failure(), and shows it below a fixed English line as wrapped, selectable
// text.
void StartupScreen::showFailure(const QString& text) {
  failure_ = text;
  label_->setText(QStringLiteral("Quillet could not start. Close and reopen the app.\n\n") + text);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label_->setWordWrap(true);
}

}  // namespace quillet
