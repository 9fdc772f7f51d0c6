#include "app/ui/support/navigator.h"

#include "app/util/logger.h"

namespace quillet {

void RouteTable::add(const QString& name, PageFactory factory) {
  factories_[name] = std::move(factory);
}

const PageFactory* RouteTable::find(const QString& name) const {
  const auto found = factories_.find(name);
  return found == factories_.end() ? nullptr : &found->second;
}

Navigator::Navigator(RouteTable routes, QWidget* parent)
    : QStackedWidget(parent), routes_(std::move(routes)) {}

Navigator::~Navigator() = default;

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(at))) return navigator;
  }
  return nullptr;
}

bool Navigator::start(const QString& initialRoute) {
  if (!entries_.empty()) return false;
  return pushNamed(initialRoute);
}

bool Navigator::pushNamed(const QString& name) {
  const PageFactory* factory = routes_.find(name);
  if (factory == nullptr) {
    appLogger().warning(QStringLiteral("unknown route: ") + name);
    return false;
  }
  push(name, (*factory)());
  return true;
}

void Navigator::push(const QString& name, QWidget* page) {
  entries_.push_back({name, page});
  addWidget(page);
  setCurrentWidget(page);
  Q_EMIT routesChanged();
}

bool Navigator::pop() {
  if (!canPop()) return false;
  QWidget* page = entries_.back().page;
  entries_.pop_back();
  setCurrentWidget(entries_.back().page);
  removeWidget(page);
  page->hide();
  page->deleteLater();
  Q_EMIT routesChanged();
  return true;
}

bool Navigator::isFirstRoute(const QWidget* page) const {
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
