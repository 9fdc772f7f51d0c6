#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

#include "app/ui/support/navigator.h"
#include "app/util/logger.h"
#include "core/wait.h"

namespace quillet {
namespace {

// A navigator over three routes that counts the pages each route made.
class NavigatorTest : public testing::Test {
 protected:
  NavigatorTest() {
    RouteTable routes;
    for (const QString& name :
         {QStringLiteral("/"), QStringLiteral("clip_list"), QStringLiteral("setting")}) {
      routes.add(name, [this, name] {
        ++made[name];
        return new QLabel(name);
      });
    }
    navigator = std::make_unique<Navigator>(std::move(routes));
  }

  std::map<QString, int> made;
  std::unique_ptr<Navigator> navigator;
};

TEST_F(NavigatorTest, PushedRouteKeepsThePageUnderneathAlive) {
  ASSERT_TRUE(navigator->start("/"));
  QPointer<QWidget> list = navigator->currentPage();
  static_cast<QLabel*>(list.data())->setText("typed into the list");

  ASSERT_TRUE(navigator->pushNamed("setting"));
  QPointer<QWidget> settings = navigator->currentPage();
  EXPECT_EQ(navigator->routeNames(), (QStringList{"/", "setting"}));
  EXPECT_EQ(navigator->currentWidget(), settings.data());
  EXPECT_FALSE(navigator->isFirstRoute(settings));

  ASSERT_TRUE(navigator->pop());
  // The same list page, with its state, made once.
  EXPECT_EQ(navigator->currentPage(), list.data());
  EXPECT_EQ(navigator->currentWidget(), list.data());
  EXPECT_EQ(static_cast<QLabel*>(list.data())->text(), "typed into the list");
  EXPECT_EQ(made["/"], 1);
  EXPECT_TRUE(navigator->isFirstRoute(list));
  // The settings page goes in a later turn, so that it may pop itself.
  ASSERT_FALSE(settings.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(settings.isNull());
}

TEST_F(NavigatorTest, FirstRouteStaysAndUnknownRoutesPushNothing) {
  QSignalSpy changes(navigator.get(), &Navigator::routesChanged);
  LogCapture log;
  ASSERT_TRUE(navigator->start("/"));
  EXPECT_FALSE(navigator->start("setting"));
  EXPECT_FALSE(navigator->canPop());
  EXPECT_FALSE(navigator->pop());
  EXPECT_FALSE(navigator->pushNamed("nowhere"));
  EXPECT_EQ(navigator->routeNames(), QStringList{"/"});
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(log.lines(LogLevel::kWarning), QStringList{"unknown route: nowhere"});
}

TEST_F(NavigatorTest, PagesFindTheirNavigator) {
  navigator->start("/");
  navigator->pushNamed("setting");
  auto* inner = new QWidget(navigator->currentPage());
  EXPECT_EQ(Navigator::of(inner), navigator.get());
  QWidget outside;
  EXPECT_EQ(Navigator::of(&outside), nullptr);
}

// A page that notes what its navigator told it.
class NotedPage : public QLabel, public AheadPage {
 public:
  void prepare() override {
    // Made ahead: hidden, already in its navigator.
    preparedHidden = isHidden() && Navigator::of(this) != nullptr;
    ++prepared;
  }
  void aboutToOpen() override {
    openedHidden = isHidden();
    ++opened;
  }
  int prepared = 0;
  int opened = 0;
  bool preparedHidden = false;
  bool openedHidden = false;
};

TEST(NavigatorMadeAheadTest, EveryPushShowsAFreshPageMadeBeforeIt) {
  int made = 0;
  RouteTable routes;
  routes.add("/", [] { return new QLabel("list"); });
  routes.addMadeAhead("setting", [&made] {
    ++made;
    return new NotedPage;
  });
  Navigator navigator(std::move(routes));
  navigator.resize(300, 400);
  navigator.start("/");
  // Nothing is made before the first page has painted.
  EXPECT_EQ(made, 0);
  navigator.show();

  QList<QPointer<QWidget>> shown;
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(waitUntil([&] { return made == round; }));
    ASSERT_TRUE(navigator.pushNamed("setting"));
    EXPECT_EQ(made, round);  // the push made none
    auto* page = dynamic_cast<NotedPage*>(navigator.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->prepared, 1);
    EXPECT_TRUE(page->preparedHidden);
    EXPECT_EQ(page->opened, 1);
    EXPECT_TRUE(page->openedHidden);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(shown.contains(page));
    EXPECT_EQ(navigator.routeNames(), (QStringList{"/", "setting"}));
    shown.append(page);

    // The next one is made once this one has painted, and before the pop.
    ASSERT_TRUE(waitUntil([&] { return made == round + 1; }));
    ASSERT_TRUE(navigator.pop());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.last().isNull());
    // The list and one page waiting.
    EXPECT_EQ(navigator.count(), 2);
    EXPECT_EQ(navigator.currentWidget(), navigator.currentPage());
  }
}

}  // namespace
}  // namespace quillet
