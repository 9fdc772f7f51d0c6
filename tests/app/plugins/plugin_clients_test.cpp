// The app's clients of the platform plug-ins, against fake plug-ins on an
// in-process messenger.
#include <gtest/gtest.h>

#include "app/platform/platform_channel.h"
#include "app/plugins/clipboard_watcher.h"
#include "app/plugins/hot_key_manager.h"
#include "app/plugins/text_clipboard.h"
#include "app/plugins/url_launcher.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"

namespace quillet {
namespace {

using codec::MethodCall;
using codec::MethodResult;
using codec::Value;

// A fake plug-in that records its calls and answers with answer.
class FakePlugin {
 public:
  // By default the plug-in answers every call with a success that carries no value.
  FakePlugin(
      test::FakeHost& host, const std::string& channel,
      std::function<void(const MethodCall&, MethodResult&)> answer =
          [](const MethodCall&, MethodResult& result) { result.success(); }) {
    host.handle(channel,
                [this, answer](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                  // The call is recorded before answering, so refused calls appear in calls as
                  // well.
                  calls.push_back(call);
                  answer(call, *result);
                });
  }
  std::vector<MethodCall> calls;
};

struct CountingListener : ClipboardListener {
  void onClipboardChanged() override { ++changes; }
  int changes = 0;
};

TEST(ClipboardWatcherClient, StartsStopsAndCallsEachListenerOncePerChange) {
  test::FakeHost host;
  FakePlugin plugin(host, "quillet/clipboard_watcher");
  CountingListener first, second;
  ClipboardWatcher watcher;
  watcher.addListener(&first);
  // Adding the same listener twice still gives it one call per change, as the counts below show.
  watcher.addListener(&first);
  watcher.addListener(&second);
  waitFor(watcher.start());

  // Change reports come from the host on the separate "/listener" channel, not on the plug-in's
  // own channel.
  const auto reply = host.call("quillet/clipboard_watcher/listener", "onClipboardChanged");
  EXPECT_EQ(reply.kind, codec::MethodReply::Kind::Success);
  EXPECT_EQ(first.changes, 1);
  EXPECT_EQ(second.changes, 1);

  watcher.removeListener(&second);
  host.call("quillet/clipboard_watcher/listener", "onClipboardChanged");
  EXPECT_EQ(first.changes, 2);
  EXPECT_EQ(second.changes, 1);
  // The listener channel answers unknown methods with not implemented.
  EXPECT_EQ(host.call("quillet/clipboard_watcher/listener", "other").kind,
            codec::MethodReply::Kind::NotImplemented);

  waitFor(watcher.stop());
  watcher.removeListener(&first);
  // Only start and stop reach the plug-in; adding and removing listeners stay inside the app.
  ASSERT_EQ(plugin.calls.size(), 2u);
  EXPECT_EQ(plugin.calls[0].method, "start");
  EXPECT_EQ(plugin.calls[1].method, "stop");
}

TEST(HotKeyClient, RegistersTheMapAndDispatchesPressesByIdentifier) {
  test::FakeHost host;
  FakePlugin plugin(host, "quillet/hot_key");
  HotKeyManager manager;
  waitFor(manager.unregisterAll());

  const HotKey altC{
      QStringLiteral("8f0e9a3c-4c2b-4a5e-9d57-3b1f6f0c2a11"), Qt::Key_C, {QStringLiteral("alt")}};
  std::vector<std::string> seen;
  waitFor(manager.registerHotKey(
      altC, [&](const HotKey& key) { seen.push_back("down " + key.identifier.toStdString()); },
      [&](const HotKey& key) { seen.push_back("up " + key.identifier.toStdString()); }));

  ASSERT_EQ(plugin.calls.size(), 2u);
  EXPECT_EQ(plugin.calls[0].method, "unregisterAll");
  EXPECT_EQ(plugin.calls[1].method, "register");
  // The key is sent as a map holding only its key code as a 32-bit integer, modifiers as a list of
  // texts, and the scope fixed to "system".
  const Value expected(codec::Map{
      {Value("identifier"), Value("8f0e9a3c-4c2b-4a5e-9d57-3b1f6f0c2a11")},
      {Value("key"), Value(codec::Map{{Value("keyCode"), Value(std::int32_t(Qt::Key_C))}})},
      {Value("modifiers"), Value(codec::List{Value("alt")})},
      {Value("scope"), Value("system")}});
  EXPECT_EQ(plugin.calls[1].arguments, expected);

  const Value ours(codec::Map{{Value("identifier"), Value(altC.identifier.toStdString())}});
  const Value unknown(codec::Map{{Value("identifier"), Value("someone else")}});
  host.call("quillet/hot_key/events", "onKeyDown", ours);
  // A press for an identifier that was never registered is ignored, so seen gets no entry for it.
  host.call("quillet/hot_key/events", "onKeyDown", unknown);
  host.call("quillet/hot_key/events", "onKeyUp", ours);
  EXPECT_EQ(seen, (std::vector<std::string>{"down " + altC.identifier.toStdString(),
                                            "up " + altC.identifier.toStdString()}));

  waitFor(manager.unregister(altC));
  EXPECT_EQ(plugin.calls.back().method, "unregister");
  // After unregister, presses for that identifier no longer reach its callbacks.
  host.call("quillet/hot_key/events", "onKeyDown", ours);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(HotKeyClient, PluginRefusalIsAChannelError) {
  test::FakeHost host;
  FakePlugin plugin(host, "quillet/hot_key", [](const MethodCall&, MethodResult& result) {
    result.error("hot_key_unavailable", "Another program holds this key combination");
  });
  try {
    // Empty callbacks are enough here, since the refusal arrives before any key press could be
    // dispatched.
    waitFor(HotKeyManager().registerHotKey({QStringLiteral("x"), Qt::Key_C, {}}, {}, {}));
    FAIL() << "no error";
  } catch (const ChannelError& error) {
    // The plug-in's error code is kept unchanged in the ChannelError.
    EXPECT_EQ(error.code(), "hot_key_unavailable");
  }
}

TEST(TextClipboardClient, SendsTheTextAndPassesRefusalsOn) {
  test::FakeHost host;
  bool refuse = false;
  FakePlugin plugin(host, "quillet/text_clipboard", [&](const MethodCall&, MethodResult& result) {
    if (refuse)
      result.error("clipboard_write_failed", "Could not write text to clipboard");
    else
      result.success();
  });
  waitFor(TextClipboard().setText(QStringLiteral("grüße 👋")));
  ASSERT_EQ(plugin.calls.size(), 1u);
  EXPECT_EQ(plugin.calls[0].method, "setText");
  // The text goes to the plug-in as UTF-8 under the key "text".
  EXPECT_EQ(plugin.calls[0].arguments,
            Value(codec::Map{{Value("text"), Value(std::string("grüße 👋"))}}));

  refuse = true;
  EXPECT_THROW(waitFor(TextClipboard().setText(QStringLiteral("x"))), ChannelError);
}

TEST(UrlLauncherClient, ReportsWhetherTheLinkOpened) {
  test::FakeHost host;
  Value answer(true);
  FakePlugin plugin(host, "quillet/url_launcher",
                    [&](const MethodCall&, MethodResult& result) { result.success(answer); });
  EXPECT_TRUE(waitFor(UrlLauncher().launchUrl(QUrl(QStringLiteral("https://example.com/a b")))));
  // The space in the URL is sent percent-encoded, as the encoded form of the URL.
  EXPECT_EQ(plugin.calls[0].arguments,
            Value(codec::Map{{Value("url"), Value("https://example.com/a%20b")}}));
  answer = Value(false);
  EXPECT_FALSE(waitFor(UrlLauncher().launchUrl(QUrl(QStringLiteral("https://example.com")))));
  answer = Value("yes");
  // A reply that is not a boolean fails with TypeError rather than being read as true or false.
  EXPECT_THROW(waitFor(UrlLauncher().launchUrl(QUrl(QStringLiteral("https://example.com")))),
               TypeError);
}

}  // namespace
}  // namespace quillet
