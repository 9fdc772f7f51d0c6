/*
 * Tests the Windows start-up screen. It runs one start operation and, while that runs, shows a
 * starting label and a spinner in the user's language. When the operation ends it either builds
 * the app from the resulting services or shows a selectable failure message. The fixture's two
 * factories count how often the operation is started and how often the app is built. That lets the
 * tests check that language changes and rebuilds reuse the one running operation, and the
 * Completer lets each test decide when and how it ends.
 */
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "app/l10n/app_localizations.h"
#include "app/services/app_services.h"
#include "app/ui/startup/windows_startup.h"
#include "app/ui/support/root_application.h"
#include "app/ui/support/spinner.h"
#include "core/completer.h"
#include "core/errors.h"
#include "tests/app/ui/fake_engine.h"

namespace quillet {
namespace {

// Looks up a catalogue by language and optional script with no region, so the expected strings
// come from the same tables the screen uses; "zh-TW" is expected to pick "zh" with "Hant".
const AppLocalizations& catalogue(const char* language, const char* script = "") {
  return lookupAppLocalizations(AppLocale{language, script, {}});
}

// A start-up screen over an operation the test finishes, counting how often
// the operation and the root application are made and keeping the services
// the application was made over.
class WindowsStartupTest : public testing::Test {
 protected:
  // Both factories capture `this`, so the fixture must outlive the screen; the second returns a
  // plain label in place of the real app.
  std::unique_ptr<WindowsStartup> makeScreen() {
    auto screen = std::make_unique<WindowsStartup>(
        [this] {
          ++starts;
          return operation.task();
        },
        [this](std::shared_ptr<AppServices> services) {
          ++apps;
          appServices = std::move(services);
          return new QLabel(QStringLiteral("the app"));
        });
    screen->resize(360, 700);
    screen->show();
    return screen;
  }

  // The start-up page's widgets, while it exists.
  static QLabel* startingLabel(QWidget* screen) {
    // The two labels are told apart only by whether the mouse can select their text; each helper
    // returns the first match, or null when there is none.
    for (QLabel* label : screen->findChildren<QLabel*>())
      if (!label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) return label;
    return nullptr;
  }
  static QLabel* failureLabel(QWidget* screen) {
    for (QLabel* label : screen->findChildren<QLabel*>())
      if (label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) return label;
    return nullptr;
  }

  // Fake engine whose preferred locales decide the screen's language.
  test::FakeEngine engine;
  Completer<std::shared_ptr<AppServices>> operation;
  std::shared_ptr<AppServices> appServices;
  int starts = 0;
  int apps = 0;
};

TEST_F(WindowsStartupTest, FailureShowsTheSelectableTextInTheUsersLanguage) {
  struct Case {
    std::string preferred;
    const AppLocalizations& expected;
  };
  const QString english = QStringLiteral(
      "Quillet could not start. Close and reopen the app.\n\nBad state: database is locked");
  for (const Case& c : {Case{"en-GB", catalogue("en")}, Case{"de-AT", catalogue("de")},
                        Case{"zh-TW", catalogue("zh", "Hant")}}) {
    engine.setPreferredLocales({c.preferred});
    // A fresh completer gives each case an operation that has not finished, since the previous
    // case's one already failed.
    operation = Completer<std::shared_ptr<AppServices>>();
    auto screen = makeScreen();
    QLabel* starting = startingLabel(screen.get());
    ASSERT_NE(starting, nullptr);
    EXPECT_EQ(starting->text(), c.expected.starting());
    EXPECT_TRUE(starting->isVisible());
    EXPECT_TRUE(screen->findChild<Spinner*>()->isVisible());

    // The screen switches to its failure state while this call runs, so the checks below need no
    // event loop turn.
    operation.completeError(std::make_exception_ptr(StateError("database is locked")));
    EXPECT_EQ(screen->status(), WindowsStartup::Status::kFailed);
    QLabel* failure = failureLabel(screen.get());
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), c.expected.startupFailed("Bad state: database is locked"));
    // Only English is compared with the literal; every other language must differ from it, so a
    // fallback to English would fail.
    if (c.preferred == "en-GB") EXPECT_EQ(failure->text(), english);
    if (c.preferred != "en-GB") EXPECT_NE(failure->text(), english);
    EXPECT_TRUE(failure->alignment().testFlag(Qt::AlignHCenter));
    // No progress, no button, no app.
    EXPECT_FALSE(screen->findChild<Spinner*>()->isVisible());
    EXPECT_FALSE(starting->isVisible());
    EXPECT_EQ(screen->app(), nullptr);
  }
  // None of the three failures built an app.
  EXPECT_EQ(apps, 0);
}

TEST_F(WindowsStartupTest, RebuildsNeverStartTheOperationAgain) {
  auto screen = makeScreen();
  // With the fake engine's locales untouched, the start-up page is in English.
  EXPECT_EQ(startingLabel(screen.get())->text(), catalogue("en").starting());

  // The system's language changes while the operation runs.
  engine.setPreferredLocales({"ja-JP"});
  auto* startupApp = screen->findChild<RootApplication*>();
  ASSERT_NE(startupApp, nullptr);
  // Sending the locale change to the start-up RootApplication makes it rebuild its page in the new
  // language.
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(startupApp, &change);
  EXPECT_EQ(startingLabel(screen.get())->text(), catalogue("ja").starting());
  screen->rebuild();
  screen->rebuild();
  // Neither the language change nor the two rebuilds started the operation again.
  EXPECT_EQ(starts, 1);

  const auto services = std::make_shared<AppServices>(nullptr);
  operation.complete(services);
  EXPECT_EQ(screen->status(), WindowsStartup::Status::kSucceeded);
  EXPECT_EQ(apps, 1);
  // The screen keeps the services it made the application over.
  EXPECT_EQ(appServices, services);
  EXPECT_EQ(screen->services(), services);
  ASSERT_NE(screen->app(), nullptr);
  EXPECT_TRUE(screen->app()->isVisible());
  // The start-up page is gone for good.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen->findChild<RootApplication*>(), nullptr);
  // A rebuild after success neither starts the operation nor builds a second app.
  screen->rebuild();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(apps, 1);
}

}  // namespace
}  // namespace quillet
