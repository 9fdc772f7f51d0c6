/*
 * Keeps a stack of named pages in a QStackedWidget, each made by its route's factory or taken from
 * the pages built ahead. A push appends an entry, shows the page and asks for made-ahead pages: an
 * application-wide event filter waits for a paint inside the navigator, then posts a low-priority
 * custom event whose handler builds every missing made-ahead page, hidden under the current one.
 * watchingPaint_ and makePosted_ keep at most one such request pending at a time. A pop drops the
 * top entry and defers the deletion of its page.
 */
#include "app/ui/support/navigator.h"

#include <QApplication>
#include <QEvent>

#include "app/util/logger.h"

namespace quillet {

namespace {

// Registered once, so it cannot collide with Qt's own event types; event() recognises it to run
// makeAheadPages.
const QEvent::Type kMakeAheadPages = QEvent::Type(QEvent::registerEventType());

}  // namespace

void RouteTable::add(const QString& name, PageFactory factory) {
  // Assignment by key replaces an earlier route of the same name, its made-ahead flag included.
  routes_[name] = {std::move(factory), false};
}

void RouteTable::addMadeAhead(const QString& name, PageFactory factory) {
  routes_[name] = {std::move(factory), true};
}

const PageFactory* RouteTable::find(const QString& name) const {
  const auto found = routes_.find(name);
  return found == routes_.end() ? nullptr : &found->second.factory;
}

QStringList RouteTable::madeAheadRoutes() const {
  QStringList names;
  // Names come in the map's key order, which is also the order makeAheadPages builds them in.
  for (const auto& [name, route] : routes_)
    if (route.madeAhead) names.append(name);
  return names;
}

Navigator::Navigator(RouteTable routes, QWidget* parent)
    : QStackedWidget(parent), routes_(std::move(routes)) {}

Navigator::~Navigator() {
  // Only set while the application-wide filter installed by wantAheadPages is still waiting for a
  // paint.
  if (watchingPaint_) qApp->removeEventFilter(this);
}

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    // Starts with the widget itself, so a navigator passed in finds itself; the const_cast is only
    // for qobject_cast.
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(at))) return navigator;
  }
  return nullptr;
}

bool Navigator::start(const QString& initialRoute) {
  // A second call is refused rather than pushing on top of the existing stack.
  if (!entries_.empty()) return false;
  return pushNamed(initialRoute);
}

bool Navigator::pushNamed(const QString& name) {
  const PageFactory* factory = routes_.find(name);
  if (factory == nullptr) {
    appLogger().warning(QStringLiteral("unknown route: ") + name);
    return false;
  }
  QWidget* page = nullptr;
  // The waiting page leaves ahead_ here, so the next wantAheadPages sees the route as missing; a
  // page deleted meanwhile gives a null QPointer, and the factory makes a fresh one.
  if (const auto ahead = ahead_.find(name); ahead != ahead_.end()) {
    page = ahead->second;
    ahead_.erase(ahead);
    // AheadPage is not a QObject, hence dynamic_cast; a page without it is simply shown.
    if (auto* aheadPage = dynamic_cast<AheadPage*>(page)) aheadPage->aboutToOpen();
  }
  push(name, page ? page : (*factory)());
  return true;
}

void Navigator::push(const QString& name, QWidget* page) {
  entries_.push_back({name, page});
  // A made-ahead page is already in the stack, so it is only made current, not added twice.
  if (indexOf(page) < 0) addWidget(page);
  setCurrentWidget(page);
  wantAheadPages();
  Q_EMIT routesChanged();
}

void Navigator::wantAheadPages() {
  // Returns early while a filter is watching or the event is posted, so at most one build is
  // pending.
  if (watchingPaint_ || makePosted_) return;
  for (const QString& name : routes_.madeAheadRoutes()) {
    const auto ahead = ahead_.find(name);
    // One missing route is enough to start watching; makeAheadPages then fills every missing one.
    if (ahead == ahead_.end() || ahead->second.isNull()) {
      // Made after the pushed page has painted, not before: its first paint
      // waits for nothing.
      watchingPaint_ = true;
      qApp->installEventFilter(this);
      return;
    }
  }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watchingPaint_ && watched->isWidgetType() &&
      isAncestorOf(static_cast<QWidget*>(watched))) {
    watchingPaint_ = false;
    // Removed at once, so the application's other events stop passing through this filter.
    qApp->removeEventFilter(this);
    makePosted_ = true;
    // Low priority: after the rest of this paint's work and the input waiting.
    QCoreApplication::postEvent(this, new QEvent(kMakeAheadPages), Qt::LowEventPriority);
  }
  // The paint is never swallowed: it still reaches its widget.
  return QStackedWidget::eventFilter(watched, event);
}

bool Navigator::event(QEvent* event) {
  if (event->type() == kMakeAheadPages) {
    // Cleared before building, so a later push can schedule the next round.
    makePosted_ = false;
    makeAheadPages();
    return true;
  }
  return QStackedWidget::event(event);
}

void Navigator::makeAheadPages() {
  for (const QString& name : routes_.madeAheadRoutes()) {
    // operator[] inserts a null QPointer for a route not yet seen, which counts as missing.
    QPointer<QWidget>& ahead = ahead_[name];
    if (!ahead.isNull()) continue;
    QWidget* page = (*routes_.find(name))();
    ahead = page;
    // Hidden under the current page, at the size it will be shown at.
    addWidget(page);
    page->hide();
    // An ahead page under a 400×600 current page is laid out at 400×600, so no resize follows its
    // push.
    page->resize(currentWidget() ? currentWidget()->size() : size());
    if (auto* aheadPage = dynamic_cast<AheadPage*>(page)) aheadPage->prepare();
    // Shown once under the current page and hidden again: that polishes it,
    // lays it out and hands its widgets their sizes, as its first show would
    // otherwise do after the push.
    page->lower();
    page->show();
    // Its layouts settle (scroll bars included) before it is hidden again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    page->hide();
  }
}

bool Navigator::pop() {
  if (!canPop()) return false;
  QWidget* page = entries_.back().page;
  entries_.pop_back();
  // canPop guarantees two entries, so back() is valid after pop_back.
  setCurrentWidget(entries_.back().page);
  removeWidget(page);
  page->hide();
  page->deleteLater();
  Q_EMIT routesChanged();
  return true;
}

bool Navigator::isFirstRoute(const QWidget* page) const {
  // Compares pointers only; an empty stack gives false.
  return !entries_.empty() && entries_.front().page == page;
}

QString Navigator::currentRouteName() const {
  return entries_.empty() ? QString() : entries_.back().name;
}

QWidget* Navigator::currentPage() const {
  return entries_.empty() ? nullptr : entries_.back().page;
}

QStringList Navigator::routeNames() const {
  QStringList names;
  for (const Entry& entry : entries_) names.append(entry.name);
  return names;
}

}  // namespace quillet
