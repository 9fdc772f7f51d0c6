/*
 * Builds the start-up screen as a stacked layout. It first holds a RootApplication page with a
 * spinner, a "starting" label and a hidden failure label, and later the real app. The constructor
 * builds that page, links language changes to rebuild and starts run exactly once. run awaits the
 * operation. On failure it stores the text and rebuilds the page. On success it makes the app,
 * shows it and deletes the start-up page. Either way it emits finished. rebuild only sets texts
 * and visibility, and does nothing once the page is gone.
 */
#include "app/ui/startup/windows_startup.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/startup/initialize_app.h"
#include "app/ui/root/quillet_app.h"
#include "app/ui/support/root_application.h"
#include "app/ui/support/spinner.h"
#include "app/ui/support/ui_scope.h"
#include "core/errors.h"

namespace quillet {

namespace {

constexpr int kPadding = 24;
constexpr int kProgressGap = 16;

}  // namespace

// The default constructor delegates with the real start-up operation and a factory that builds
// QuilletApp with its routes.
WindowsStartup::WindowsStartup(QWidget* parent)
    : WindowsStartup(
          initializeApp,
          [](std::shared_ptr<AppServices> services) {
            return new QuilletApp(services, quilletRoutes(services));
          },
          parent) {}

WindowsStartup::WindowsStartup(Operation operation, AppFactory makeApp, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), makeApp_(std::move(makeApp)) {
  // The start-up page lives in an application of its own: the language
  // set-up of every root, and the toolkit's default look.
  startupApp_ = new RootApplication(Theme::toolkitDefault());
  stack_->addWidget(startupApp_);

  auto* centre = new QVBoxLayout(startupApp_);
  centre->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  progress_ = new QWidget(startupApp_);
  auto* column = new QVBoxLayout(progress_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  spinner_ = new Spinner(progress_);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  column->addSpacing(kProgressGap);
  starting_ = new QLabel(progress_);
  starting_->setAlignment(Qt::AlignCenter);
  column->addWidget(starting_);
  // Stretches above and below centre the progress block and failure text vertically.
  centre->addStretch();
  centre->addWidget(progress_, 0, Qt::AlignHCenter);

  failureLabel_ = new QLabel(startupApp_);
  failureLabel_->setAlignment(Qt::AlignCenter);
  failureLabel_->setWordWrap(true);
  // Lets the user select and copy the failure text with the mouse or keyboard.
  failureLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  failureLabel_->hide();
  centre->addWidget(failureLabel_);
  centre->addStretch();

  connect(startupApp_->scope(), &UiScope::changed, this, &WindowsStartup::rebuild);
  // Fills the texts before the operation starts, so the page is never shown blank.
  rebuild();
  // The one start of the operation: rebuilding never comes back here.
  run(operation());
}

ScopedTask WindowsStartup::run(Task<std::shared_ptr<AppServices>> operation) {
  try {
    services_ = co_await std::move(operation);
  } catch (const std::exception& error) {
    // The status is set before rebuild, because rebuild reads it to choose between progress and
    // failure.
    status_ = Status::kFailed;
    failure_ = describeError(error);
    rebuild();
    Q_EMIT finished();
    co_return;
  }
  status_ = Status::kSucceeded;
  // The app is made over the stored services, added to the stack and shown before the start-up
  // page is removed.
  app_ = makeApp_(services_);
  stack_->addWidget(app_);
  stack_->setCurrentWidget(app_);
  // Nothing of the start-up page stays.
  stack_->removeWidget(startupApp_);
  startupApp_->deleteLater();
  // Nulling the pointer turns any later rebuild, such as one from a language change, into a no-op.
  startupApp_ = nullptr;
  Q_EMIT finished();
}

void WindowsStartup::rebuild() {
  // Returns once the page is gone, since the labels it would touch were its children.
  if (startupApp_ == nullptr) return;
  const AppLocalizations& t = startupApp_->scope()->localizations();
  const bool failed = status_ == Status::kFailed;
  progress_->setVisible(!failed);
  failureLabel_->setVisible(failed);
  starting_->setText(t.starting());
  if (failed) failureLabel_->setText(t.startupFailed(failure_));
}

}  // namespace quillet
