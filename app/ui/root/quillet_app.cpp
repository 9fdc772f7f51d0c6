/*
 * Builds the app's root widget. The navigator fills it edge to edge and starts at "/". The hot-key
 * registration is then started and not awaited. Its coroutine clears registeringHotKey_ once the
 * manager answers or throws a std::exception.
 */
#include "app/ui/root/quillet_app.h"

#include <QUuid>
#include <QVBoxLayout>

#include "app/util/logger.h"

namespace quillet {

namespace {

// Turns the hot key's map form into display text for the debug lines of its key callbacks.
QString mapText(const HotKey& hotKey) {
  return QString::fromStdString(codec::toDisplayString(hotKey.toMap()));
}

}  // namespace

QuilletApp::QuilletApp(std::shared_ptr<AppServices> services, RouteTable routes, QWidget* parent)
    : RootApplication(Theme::quilletApp(), parent),
      services_(std::move(services)),
      navigator_(new Navigator(std::move(routes), this)),
      hotKey_{QUuid::createUuid().toString(QUuid::WithoutBraces),
              Qt::Key_C,
              {QStringLiteral("alt")},
              QStringLiteral("system")} {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
  navigator_->start(QStringLiteral("/"));
  // Started after the navigator so the list is up at once; the constructor does not wait for the
  // plug-in.
  registerHotKey();
}

ScopedTask QuilletApp::registerHotKey() {
  try {
    co_await services_->hotKeys.registerHotKey(
        hotKey_,
        [](const HotKey& key) { appLogger().debug(QStringLiteral("onKeyDown+") + mapText(key)); },
        [](const HotKey& key) { appLogger().debug(QStringLiteral("onKeyUp+") + mapText(key)); });
  } catch (const std::exception&) {
    // The list works without the hot key; nobody is told.
  }
  // Reached after a successful registration and after a caught failure alike, so
  // isRegisteringHotKey() turns false in both cases.
  registeringHotKey_ = false;
}

}  // namespace quillet
