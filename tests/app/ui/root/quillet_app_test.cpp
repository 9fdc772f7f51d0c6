/*
 * Runs QuilletApp over its real routes and a shared test backend, with a fake host answering the
 * hot-key channel. The fixture's handler records every call and refuses when refuse is set, so
 * that flag must be set before makeApp. makeApp keeps each app alive in apps and shows it at
 * 360x700. Teardown waits for every hot-key registration to end, destroys the apps, and then
 * checks that the clipboard watcher stopped. The tests cover navigation, settings that take effect
 * at once, the live clip list, the theme, and hot-key registration, presses and refusal.
 */
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include "app/repository/clip_reop.h"
#include "app/ui/clip_edit/clip_page.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_page.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "app/ui/root/quillet_app.h"
#include "app/ui/settings/item_click_box.h"
#include "app/ui/support/desktop_fonts.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/logger.h"
#include "app/util/preferences.h"
#include "core/wait.h"
#include "engine/codec/method_channel.h"
#include "tests/app/platform/fake_host.h"
#include "tests/app/ui/clip_list_backend.h"
#include "tests/app/ui/fake_engine.h"

namespace quillet {
namespace {

using codec::MethodCall;
using codec::MethodResult;

// A QuilletApp over its real routes and a fresh database, with a fake
// hot-key plug-in that records its calls (and refuses them when told to).
class QuilletAppTest : public testing::Test {
 protected:
  // Replies with error code hot_key_unavailable when refuse is set, otherwise with a success
  // carrying no value.
  QuilletAppTest() {
    host.handle(
        "quillet/hot_key", [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
          calls.push_back(call);
          if (refuse)
            result->error("hot_key_unavailable", std::string("Another program holds Alt+C"));
          else
            result->success();
        });
  }

  ~QuilletAppTest() override {
    // No registration may be left waiting on the fake plug-in as it goes.
    for (const auto& app : apps) waitUntil([&] { return !app->isRegisteringHotKey(); });
    // Destroying the apps here, before the check, is what lets the watcher stop in time for
    // waitForWatcherStopped.
    apps.clear();
    EXPECT_TRUE(backend.waitForWatcherStopped());
  }

  // The returned pointer stays valid until the fixture ends, because apps owns the app.
  QuilletApp* makeApp() {
    apps.push_back(std::make_unique<QuilletApp>(backend.services, quilletRoutes(backend.services)));
    QuilletApp* app = apps.back().get();
    app->resize(360, 700);
    app->show();
    return app;
  }

  // The first preferred locale, zh-Hant-TW, decides the app's locale checked in the theme test.
  test::FakeEngine engine{{"zh-Hant-TW", "en-US"}};
  test::FakeHost host;
  // Declared after host, so host is already built when the backend takes it.
  test::ClipListBackend backend{host};
  std::vector<MethodCall> calls;
  bool refuse = false;
  std::vector<std::unique_ptr<QuilletApp>> apps;
};

// After a push and a pop the list is the same page object and is visible again, so the push does
// not rebuild it. A QPointer is used so the comparison would see null if the page were destroyed.
TEST_F(QuilletAppTest, SettingIsPushedOverTheListAndBackKeepsTheList) {
  QuilletApp* app = makeApp();
  Navigator* navigator = app->navigator();
  EXPECT_EQ(navigator->routeNames(), QStringList{"/"});
  QPointer<QWidget> list = navigator->currentPage();
  ASSERT_NE(dynamic_cast<ClipListPage*>(list.data()), nullptr);
  ASSERT_TRUE(navigator->pushNamed("setting"));
  EXPECT_NE(navigator->currentPage(), list.data());
  ASSERT_TRUE(navigator->pop());
  EXPECT_EQ(navigator->currentPage(), list.data());
  EXPECT_TRUE(list->isVisible());
  EXPECT_TRUE(navigator->pushNamed("clip_list"));
  EXPECT_NE(dynamic_cast<ClipListPage*>(navigator->currentPage()), nullptr);
}

// "Open detail page" chosen in the settings: back in the list, a click on a
// row opens the clip's edit page, without a restart.
TEST_F(QuilletAppTest, TheItemClickChoiceActsAsSoonAsItIsMade) {
  waitFor(ClipReop(backend.services->database)
              .insert(Clip({.content = QStringLiteral("a clip"), .state = 0, .timestamp = 1})));
  Navigator* navigator = makeApp()->navigator();
  auto* view = navigator->currentPage()->findChild<ClipListView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitUntil([&] { return view->isVisible() && view->model()->rowCount() == 1; }));

  ASSERT_TRUE(navigator->pushNamed(QStringLiteral("setting")));
  ItemClickBox* box = nullptr;
  // Waits until the box exists and is enabled, so the key press below reaches a box that acts on
  // it.
  ASSERT_TRUE(waitUntil([&] {
    box = navigator->currentPage()->findChild<ItemClickBox*>();
    return box && box->isEnabled();
  }));
  box->setFocus();
  // One step down selects the next choice, and the preference check below shows that this choice
  // turns prefkeyOpenDetailOnItemTap on.
  QTest::keyClick(box, Qt::Key_Down);
  ASSERT_TRUE(backend.services->preferences->getBool(prefkeyOpenDetailOnItemTap, false));
  ASSERT_TRUE(navigator->pop());

  // Clicks 100 pixels right of and 4 pixels below the top-left corner of row 0, inside the row.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(0).topLeft() + QPoint(100, 4));
  ASSERT_TRUE(waitUntil([&] { return navigator->routeNames().contains("clip_edit"); }));
  auto* page = dynamic_cast<ClipPage*>(navigator->currentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->contentField()->toPlainText(), "a clip");
}

// A clip stored after the page is shown must appear without a reload. The list orders clips by
// newest timestamp first, so 2000 comes before 1000. The watcher must receive exactly one "start".
TEST_F(QuilletAppTest, TheFirstRouteListsTheClipsOfTheDatabaseAndWatchesTheClipboard) {
  const auto store = [&](const QString& text, qint64 timestamp) {
    waitFor(ClipReop(backend.services->database)
                .insert(Clip({.content = text, .state = 0, .timestamp = timestamp})));
  };
  store(QStringLiteral("stored before"), 1000);
  auto* page = dynamic_cast<ClipListPage*>(makeApp()->navigator()->currentPage());
  ASSERT_NE(page, nullptr);
  const auto listed = [&] {
    QStringList texts;
    // liveClips has no value until its first result arrives, so listed() returns an empty list
    // until then.
    if (page->state().liveClips.hasValue())
      for (const Clip& clip : page->state().liveClips.value().toList())
        texts.append(*clip.content());
    return texts;
  };
  ASSERT_TRUE(waitUntil([&] { return listed().size() == 1; }));
  store(QStringLiteral("stored after"), 2000);
  ASSERT_TRUE(waitUntil([&] { return listed().size() == 2; }));
  EXPECT_EQ(listed(), (QStringList{"stored after", "stored before"}));
  EXPECT_EQ(backend.watcherCalls, std::vector<std::string>{"start"});
}

TEST_F(QuilletAppTest, ThemeIsBlackOnWhiteWithTheLocalesFonts) {
  QuilletApp* app = makeApp();
  const UiScope* scope = UiScope::of(app->navigator()->currentPage());
  ASSERT_NE(scope, nullptr);
  // The leading locale zh-Hant-TW comes out as language zh and script Hant, with no region.
  EXPECT_EQ(scope->locale(), (AppLocale{"zh", "Hant", {}}));
  EXPECT_EQ(scope->theme(), withDesktopFonts(scope->locale(), Theme::quilletApp()));
  EXPECT_EQ(app->palette().color(QPalette::Window), QColor(0xF9, 0xF9, 0xF9));
  EXPECT_EQ(app->palette().color(QPalette::Highlight), QColor(0, 0, 0, 30));
  EXPECT_TRUE(app->font().families().contains("Noto Sans CJK TC"));
  EXPECT_EQ(scope->theme().divider, QColor(0xE1, 0xE3, 0xE6));
}

// Registration sends exactly one "register" call whose arguments are hotKey.toMap(). The
// identifier is a random UUID of the DCE variant, made anew at each start. A key press carrying
// that identifier is only logged at debug level as the event name, "+" and the map; the window
// stays visible and the route stays "/".
TEST_F(QuilletAppTest, HotKeyAltCIsRegisteredAndOnlyLogsItsPresses) {
  LogCapture log;
  QuilletApp* app = makeApp();
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 1; }));
  EXPECT_EQ(calls[0].method, "register");
  const HotKey& hotKey = app->hotKey();
  EXPECT_EQ(calls[0].arguments, hotKey.toMap());
  const QUuid identifier = QUuid::fromString(hotKey.identifier);
  EXPECT_EQ(identifier.version(), QUuid::Random);
  EXPECT_EQ(identifier.variant(), QUuid::DCE);
  EXPECT_EQ(hotKey.keyCode, int(Qt::Key_C));
  EXPECT_EQ(hotKey.modifiers, QStringList{"alt"});
  EXPECT_EQ(hotKey.scope, "system");
  // A new identifier at every start.
  EXPECT_NE(makeApp()->hotKey().identifier, hotKey.identifier);

  // The event arguments hold only the identifier key.
  const codec::Value ours(
      codec::Map{{codec::Value("identifier"), codec::Value(hotKey.identifier.toStdString())}});
  host.call("quillet/hot_key/events", "onKeyDown", ours);
  host.call("quillet/hot_key/events", "onKeyUp", ours);
  const QString map = QString::fromStdString(codec::toDisplayString(hotKey.toMap()));
  EXPECT_EQ(log.lines(LogLevel::kDebug), (QStringList{"onKeyDown+" + map, "onKeyUp+" + map}));
  EXPECT_TRUE(app->isVisible());
  EXPECT_EQ(app->navigator()->routeNames(), QStringList{"/"});
}

TEST_F(QuilletAppTest, ARefusedHotKeyIsNotReported) {
  refuse = true;
  LogCapture log;
  // Any refusal reaching the unhandled-error handler fails the test. The handler is reset after
  // the wait so later tests get the default handler.
  setUnhandledErrorHandler([](std::exception_ptr) { FAIL() << "the refusal escaped"; });
  QuilletApp* app = makeApp();
  // Waits for the registration to end, so the refusal has been handled before the handler is
  // reset.
  ASSERT_TRUE(waitUntil([&] { return !app->isRegisteringHotKey(); }));
  setUnhandledErrorHandler({});
  EXPECT_TRUE(log.lines(LogLevel::kWarning).isEmpty());
  EXPECT_TRUE(log.lines(LogLevel::kError).isEmpty());
  // The app stays usable after the refusal.
  EXPECT_TRUE(app->navigator()->pushNamed("setting"));
}

}  // namespace
}  // namespace quillet
