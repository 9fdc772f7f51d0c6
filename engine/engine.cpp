#include "engine/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QLibrary>
#include <QLocale>
#include <QPointer>
#include <QWindow>

#include <cstdio>
#include <exception>

#include "engine/embedding/app_interface.h"
#include "engine/loop_trace.h"
#include "engine/view.h"

namespace quillet::engine {

namespace {

// Runs fn in a later turn of the Qt event loop (dropped when there is no
// application object any more).
void postToMainLoop(std::function<void()> fn) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

// The engine's Qt objects; also the context of its queued frames, which are
// dropped when the engine goes.
class Engine::Loaded : public QObject {
 public:
  QPointer<View> view = new View;
  std::unique_ptr<QLibrary> module;
};

// What the app module sees of the engine.
class Engine::Context final : public EngineContext {
 public:
  explicit Context(Engine* engine) : engine_(engine) {}

  codec::BinaryMessenger& messenger() override { return engine_->messenger_; }

  void setRootWidget(QWidget* root) override {
    View* view = engine_->view();
    if (!view) return;
    QLayout* layout = view->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* old = item->widget(); old && old != root) delete old;
      delete item;
    }
    if (root) layout->addWidget(root);
    engine_->scheduleFrame();
  }

  std::vector<std::string> preferredLocales() const override { return engine_->preferredLocales(); }

  std::vector<std::string> arguments() const override { return engine_->project_.arguments; }

  void requestAppExit(int exitCode) override {
    postToMainLoop([exitCode] { QCoreApplication::exit(exitCode); });
  }

 private:
  Engine* engine_;
};

Engine::Engine(EngineProject project)
    : project_(std::move(project)),
      messenger_(&postToMainLoop),
      loaded_(std::make_unique<Loaded>()),
      context_(std::make_unique<Context>(this)) {
  startEventLoopTraceIfAsked(loaded_.get());
}

Engine::~Engine() {
  // Plug-ins first, newest first: they use the messenger and the view.
  while (!registrars_.empty()) registrars_.pop_back();
  // The app's widgets go with the view. The module itself stays loaded: code
  // of it may still be referenced (pending closures, static objects).
  delete loaded_->view.data();
}

View* Engine::view() const {
  return loaded_->view;
}

bool Engine::run() {
  QString path = QString::fromStdString(project_.appModulePath);
  if (QDir::isRelativePath(path))
    path = QDir(QCoreApplication::applicationDirPath()).filePath(path);
  auto& module = loaded_->module;
  module = std::make_unique<QLibrary>(path);
  module->setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!module->load()) {
    std::fprintf(stderr, "Unable to load the app module %s: %s\n", qPrintable(path),
                 qPrintable(module->errorString()));
    return false;
  }
  const std::string symbol =
      project_.entryPoint.empty() ? std::string(QUILLET_APP_ENTRY_SYMBOL) : project_.entryPoint;
  auto entry = reinterpret_cast<QuilletAppEntry>(module->resolve(symbol.c_str()));
  if (!entry) {
    std::fprintf(stderr, "The app module %s has no entry point %s\n", qPrintable(path),
                 symbol.c_str());
    return false;
  }
  try {
    entry(context_.get());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The app module's entry point failed: %s\n", error.what());
    return false;
  } catch (...) {
    std::fprintf(stderr, "The app module's entry point failed\n");
    return false;
  }
  scheduleFrame();
  return true;
}

PluginRegistrar* Engine::registrarForPlugin(const std::string& name) {
  for (const auto& registrar : registrars_)
    if (registrar->name() == name) return registrar.get();
  auto topLevelWindow = [view = loaded_->view]() -> std::uintptr_t {
    return view ? std::uintptr_t(view->window()->winId()) : 0;
  };
  registrars_.push_back(
      std::make_unique<PluginRegistrar>(name, &messenger_, topLevelWindow, &delegates_));
  return registrars_.back().get();
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
  nextFrameCallback_ = std::move(callback);
}

void Engine::scheduleFrame() {
  if (frameScheduled_) return;
  frameScheduled_ = true;
  QMetaObject::invokeMethod(
      loaded_.get(), [this] { drawFrame(); }, Qt::QueuedConnection);
}

void Engine::drawFrame() {
  frameScheduled_ = false;
  if (View* view = loaded_->view) {
    const QWindow* window = view->window()->windowHandle();
    if (view->isVisible() && window && window->isExposed()) {
      view->repaint();
    } else if (!view->size().isEmpty()) {
      // A hidden (or not yet exposed) window paints nothing; the frame is
      // drawn off screen so that the frame's callback does not wait for the
      // window to be shown (the host adds its tray icon there).
      QImage frame(view->size() * view->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
      frame.setDevicePixelRatio(view->devicePixelRatioF());
      view->render(&frame);
    }
  }
  if (auto callback = std::exchange(nextFrameCallback_, {})) callback();
}

std::optional<std::intptr_t> Engine::handleTopLevelNativeEvent(std::string_view eventType,
                                                               void* message) {
  return delegates_.dispatch(eventType, message);
}

std::vector<std::string> Engine::preferredLocales() const {
  std::vector<std::string> tags;
  for (const QString& tag : QLocale::system().uiLanguages()) tags.push_back(tag.toStdString());
  return tags;
}

}  // namespace quillet::engine
