// The engine: loading the app module by name, the context the app gets, the
// messenger across the module boundary, frames, registrars, native events and
// the exit request.
#include "engine/engine.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/wait.h"
#include "engine/codec/method_channel.h"
#include "engine/view.h"
#include "tests/engine/codec/stderr_capture.h"

namespace quillet::engine {
namespace {

using codec::MethodCall;
using codec::MethodChannel;
using codec::MethodReply;
using codec::MethodResult;
using codec::Value;

std::vector<std::string> strings(const Value& list) {
  std::vector<std::string> out;
  for (const Value& item : *list.getIf<codec::List>()) out.push_back(*item.getIf<std::string>());
  return out;
}

// Calls method on channel through the engine's messenger and waits for the
// decoded reply.
std::optional<MethodReply> call(Engine& engine, const std::string& channel,
                                const std::string& method, const Value& arguments) {
  bool done = false;
  std::optional<MethodReply> result;
  MethodChannel(engine.messenger(), channel)
      .invokeMethod(method, arguments, [&](std::optional<MethodReply> reply) {
        result = std::move(reply);
        done = true;
      });
  EXPECT_TRUE(waitUntil([&] { return done; }));
  return result;
}

TEST(EngineTest, RunsTheAppModuleBesideTheProgramWithItsContext) {
  EngineProject project;  // data/libapp.so, default entry point
  project.arguments = {"--flag", "\xC3\xBC"};
  Engine engine(project);
  ASSERT_TRUE(engine.run());

  // The root widget fills the view.
  auto* root = engine.view()->findChild<QLabel*>(QStringLiteral("testRoot"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parentWidget(), engine.view());

  // What the app sent during its entry point arrives once the host has set
  // its handler, after run() returned; the host's answer reaches the app.
  std::vector<MethodCall> reports;
  MethodChannel(engine.messenger(), "test/started")
      .setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        reports.push_back(call);
        result->success(Value("welcome"));
      });
  ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }));
  EXPECT_EQ(reports[0].method, "started");
  EXPECT_EQ(strings(*reports[0].arguments.find("arguments")), project.arguments);
  EXPECT_EQ(strings(*reports[0].arguments.find("locales")), engine.preferredLocales());
  EXPECT_FALSE(engine.preferredLocales().empty());
  EXPECT_EQ(engine.preferredLocales().front(),
            QLocale::system().uiLanguages().front().toStdString());
  EXPECT_EQ(reports[1].method, "answered");
  EXPECT_EQ(reports[1].arguments, Value("welcome"));

  // The app's own handler answers the host; a method it leaves unanswered
  // gets the not-implemented reply.
  EXPECT_EQ(call(engine, "test/app", "echo", Value(std::int64_t{42})),
            MethodReply::success(Value(std::int64_t{42})));
  EXPECT_EQ(call(engine, "test/app", "ECHO", Value()), MethodReply::notImplemented());
  EXPECT_EQ(call(engine, "no/such/channel", "echo", Value()), MethodReply::notImplemented());
}

TEST(EngineTest, ReportsAModuleOrEntryPointItCannotRun) {
  struct Case {
    const char* name;
    std::string module;
    std::string entryPoint;
    std::string diagnostic;
  };
  const Case cases[] = {
      {"missing module", "data/no_such_module.so", "", "Unable to load the app module "},
      {"missing entry point", ENGINE_TEST_APP, "NoSuchEntry", "has no entry point NoSuchEntry"},
      {"entry point that throws", ENGINE_TEST_APP, "QuilletAppThrowingEntry",
       "The app module's entry point failed: entry failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::StderrCapture stderrCapture;
    Engine engine({c.module, c.entryPoint, {}});
    EXPECT_FALSE(engine.run());
    EXPECT_NE(stderrCapture.text().find(c.diagnostic), std::string::npos) << stderrCapture.text();
  }
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(EngineTest, NextFrameCallbackRunsOnceAfterAFrameHiddenOrShown) {
  Engine engine(EngineProject{});
  ASSERT_TRUE(engine.run());
  engine.view()->resize(360, 700);
  PaintCounter counter;
  engine.view()->installEventFilter(&counter);

  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "shown" : "hidden");
    engine.view()->setVisible(visible);
    // Shown: the frame is painted in the window itself once it is exposed.
    if (visible) ASSERT_TRUE(QTest::qWaitForWindowExposed(engine.view()));
    counter.paints = 0;
    int calls = 0;
    int paintsBeforeCallback = -1;
    engine.setNextFrameCallback([&] {
      ++calls;
      paintsBeforeCallback = counter.paints;
    });
    engine.scheduleFrame();
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    EXPECT_GT(paintsBeforeCallback, 0);

    // Only the next frame: a later one does not call it again.
    bool laterFrame = false;
    engine.setNextFrameCallback([&] { laterFrame = true; });
    engine.scheduleFrame();
    ASSERT_TRUE(waitUntil([&] { return laterFrame; }));
    EXPECT_EQ(calls, 1);
  }
}

class RecordingPlugin : public Plugin {
 public:
  RecordingPlugin(std::string name, std::vector<std::string>* log, QWidget* view)
      : name_(std::move(name)), log_(log), view_(view) {}
  ~RecordingPlugin() override { log_->push_back(name_ + (view_ ? " with view" : " without view")); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  QPointer<QWidget> view_;
};

TEST(EngineTest, RegistrarsOfferTheMessengerViewAndNativeEvents) {
  std::vector<std::string> destroyed;
  {
    QWidget host;  // outlives the engine, as the host's window does
    Engine engine(EngineProject{});
    PluginRegistrar* watcher = engine.registrarForPlugin("clipboard_watcher");
    PluginRegistrar* hotKey = engine.registrarForPlugin("hot_key");
    EXPECT_EQ(engine.registrarForPlugin("clipboard_watcher"), watcher);
    EXPECT_NE(watcher, hotKey);
    EXPECT_EQ(watcher->messenger(), engine.messenger());
    // The window that holds the view: the host's, once it embedded the view.
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(engine.view());
    EXPECT_EQ(watcher->topLevelWindow(), std::uintptr_t(host.winId()));

    std::vector<std::string> asked;
    watcher->registerNativeEventDelegate([&](std::string_view type, void*) {
      asked.push_back("watcher " + std::string(type));
      return std::optional<std::intptr_t>();
    });
    const int hotKeyId = hotKey->registerNativeEventDelegate([&](std::string_view, void* message) {
      asked.push_back("hot key");
      return *static_cast<int*>(message) == 1 ? std::optional<std::intptr_t>(5) : std::nullopt;
    });
    int keyEvent = 1;
    EXPECT_EQ(engine.handleTopLevelNativeEvent("xcb_generic_event_t", &keyEvent), 5);
    EXPECT_EQ(asked, (std::vector<std::string>{"watcher xcb_generic_event_t", "hot key"}));

    int otherEvent = 2;
    EXPECT_EQ(engine.handleTopLevelNativeEvent("xcb_generic_event_t", &otherEvent), std::nullopt);
    hotKey->unregisterNativeEventDelegate(hotKeyId);
    asked.clear();
    EXPECT_EQ(engine.handleTopLevelNativeEvent("xcb_generic_event_t", &keyEvent), std::nullopt);
    EXPECT_EQ(asked.size(), 1u);

    // A delegate may remove itself while the event goes round.
    int selfId = 0;
    selfId = hotKey->registerNativeEventDelegate([&](std::string_view, void*) {
      hotKey->unregisterNativeEventDelegate(selfId);
      return std::optional<std::intptr_t>(1);
    });
    EXPECT_EQ(engine.handleTopLevelNativeEvent("t", &keyEvent), 1);
    EXPECT_EQ(engine.handleTopLevelNativeEvent("t", &keyEvent), std::nullopt);

    watcher->addPlugin(std::make_unique<RecordingPlugin>("watcher", &destroyed, engine.view()));
    hotKey->addPlugin(std::make_unique<RecordingPlugin>("hot key", &destroyed, engine.view()));
    EXPECT_TRUE(destroyed.empty());
  }
  // Plug-ins go with the engine, newest first, while the view still exists.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"hot key with view", "watcher with view"}));
}

// Runs the test host with a module and an entry point; gives its exit code
// and standard error.
std::pair<int, QString> runHost(const QString& module, const QString& entryPoint) {
  QProcess host;
  host.start(QStringLiteral(ENGINE_TEST_HOST), {module, entryPoint});
  EXPECT_TRUE(host.waitForFinished(120000));
  return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
          QString::fromLocal8Bit(host.readAllStandardError())};
}

TEST(EngineTest, ExitRequestEndsTheProgramWithItsExitCode) {
  const auto [code, errors] =
      runHost(QStringLiteral(ENGINE_TEST_APP), QStringLiteral("QuilletAppExitEntry"));
  EXPECT_EQ(code, 7) << errors.toStdString();
}

TEST(EngineTest, ProgramEndsWithOneWhenTheModuleIsMissing) {
  const auto [code, errors] = runHost(QStringLiteral("/nonexistent/libapp.so"), QString());
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(
      errors.contains(QStringLiteral("Unable to load the app module /nonexistent/libapp.so")))
      << errors.toStdString();
}

}  // namespace
}  // namespace quillet::engine
