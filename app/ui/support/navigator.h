// Navigator: the stack of pages of one window, reached by route name.
//
// A root application owns one Navigator (a QStackedWidget) and a RouteTable
// from route name to page factory. Pushing a route creates its page with the
// factory and shows it on top; the pages underneath stay alive, hidden, with
// their state (search text, scroll position, selection) and are not created
// again when the top page is popped:
//
//   RouteTable routes;
//   routes.add("/", [&services] { return new ClipListPage(services); });
//   routes.add("setting", [&services] { return new SettingPage(services); });
//   auto* navigator = new Navigator(std::move(routes), parent);
//   navigator->start("/");
//
//   // from inside a page:
//   Navigator::of(this)->pushNamed("setting");
//   Navigator::of(this)->pop();  // back to the page underneath
//
// A popped page is removed at once and deleted in a later turn of the event
// loop, so a page may pop itself from its own slot. The navigator deletes
// every page it holds when it goes.
//
// A route added with addMadeAhead() has a page waiting, hidden, before it is
// pushed: once the navigator has painted after a push (its first route's, or
// that route's own), it makes the next page of the route in a later turn and
// lets it build itself (AheadPage::prepare()), so that pushing the route only
// shows a page that is built already. Every push still shows a new page; the
// popped one is deleted as any other.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace quillet {

// A page factory: makes the page of a route, without a parent (the navigator
// adopts it).
using PageFactory = std::function<QWidget*()>;

// What the page of a route made ahead hears from its navigator (a page that
// does not implement it is only made, polished and laid out ahead).
class AheadPage {
 public:
  virtual ~AheadPage() = default;
  // The page was made ahead and placed, hidden, in its navigator: it builds
  // what it shows now, where its window's theme and catalogue are found.
  virtual void prepare() = 0;
  // The page is about to be shown by a push: it brings up to date what may
  // have changed since prepare() without it noticing.
  virtual void aboutToOpen() = 0;
};

class RouteTable {
 public:
  // Registers (or replaces) the page factory of a route.
  void add(const QString& name, PageFactory factory);
  // The same, for a route whose next page is made ahead of its push.
  void addMadeAhead(const QString& name, PageFactory factory);
  // The factory of a route, or nullptr.
  const PageFactory* find(const QString& name) const;
  bool contains(const QString& name) const { return find(name) != nullptr; }
  // The routes added with addMadeAhead().
  QStringList madeAheadRoutes() const;

 private:
  struct Route {
    PageFactory factory;
    bool madeAhead = false;
  };
  std::map<QString, Route> routes_;
};

class Navigator : public QStackedWidget {
  Q_OBJECT

 public:
  explicit Navigator(RouteTable routes, QWidget* parent = nullptr);
  ~Navigator() override;

  // The navigator that shows `widget` (the nearest one around it), or nullptr.
  static Navigator* of(const QWidget* widget);

  // Pushes the first route. Call once, on an empty navigator.
  bool start(const QString& initialRoute);

  // Shows a new page of `name` on top: the one made ahead when there is one,
  // else one made now. An unknown route pushes nothing: it logs a warning and
  // returns false.
  bool pushNamed(const QString& name);

  // Shows `page` on top (the navigator adopts it) under the route name
  // `name`: a page made for one use, such as the edit page of one clip.
  void push(const QString& name, QWidget* page);

  // Removes the top page and shows the one underneath. The first route is
  // never popped: returns false when only one page is left.
  bool pop();
  bool canPop() const { return entries_.size() > 1; }

  // Whether `page` is the navigator's first route (a page that cannot go
  // back, so shows no back control).
  bool isFirstRoute(const QWidget* page) const;

  // The number of pages, the top route's name ("" when empty) and its page.
  int depth() const { return int(entries_.size()); }
  QString currentRouteName() const;
  QWidget* currentPage() const;
  // The route names from the first to the top.
  QStringList routeNames() const;

 Q_SIGNALS:
  // A page was pushed or popped.
  void routesChanged();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QString name;
    QWidget* page;
  };

  // Asks for the pages made ahead once the navigator has painted next.
  void wantAheadPages();
  // Makes the page of every made-ahead route that has none waiting.
  void makeAheadPages();

  RouteTable routes_;
  std::vector<Entry> entries_;
  // The pages made ahead, hidden, by route; a page is taken out when pushed.
  std::map<QString, QPointer<QWidget>> ahead_;
  bool watchingPaint_ = false;
  bool makePosted_ = false;
};

}  // namespace quillet
