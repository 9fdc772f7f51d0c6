// AppServices built over fakes, the way the screens' tests build them.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/platform/engine_binding.h"
#include "app/repository/clip_reop.h"
#include "app/services/app_services.h"
#include "core/awaitables.h"
#include "core/wait.h"
#include "engine/codec/local_messenger.h"
#include "tests/app/platform/fake_host.h"
#include "tests/support/temp_env.h"

namespace quillet {
namespace {

struct CountingListener : ClipboardListener {
  void onClipboardChanged() override { ++changes; }
  int changes = 0;
};

TEST(AppServicesTest, ItsPluginClientsSpeakOnlyOverItsOwnMessenger) {
  // No engine is bound and no test messenger installed: whatever reaches the
  // plug-ins goes through the services' own messenger.
  ASSERT_EQ(appMessenger(), nullptr);
  // Stands in for the plug-ins' side of the services' own messenger; nothing else is set up to
  // answer.
  codec::LocalMessenger plugins(&postToEventLoop);
  std::vector<std::string> calls;
  for (const std::string channel : {"quillet/clipboard_watcher", "quillet/hot_key",
                                    "quillet/text_clipboard", "quillet/url_launcher"}) {
    // Each lambda holds its own copy of the channel name, so every recorded call is labelled with
    // its channel.
    test::handleOn(plugins, channel, [&calls, channel](const auto& call, auto result) {
      calls.push_back(channel + " " + call.method);
      // The url_launcher client reads a boolean reply, so "launch" must answer true; every other
      // method succeeds with no value.
      if (call.method == "launch")
        result->success(codec::Value(true));
      else
        result->success();
    });
  }

  const std::string listener = "quillet/clipboard_watcher/listener";
  {
    // The services are built over the plug-ins' messenger directly, not over appMessenger().
    AppServices services(&plugins);
    CountingListener counter;
    services.clipboardWatcher.addListener(&counter);
    waitFor(services.clipboardWatcher.start());
    waitFor(services.hotKeys.unregisterAll());
    waitFor(services.textClipboard.setText(QStringLiteral("copied")));
    EXPECT_TRUE(waitFor(services.urlLauncher.launchUrl(QUrl(QStringLiteral("https://a.example")))));
    // Each client reached its own plug-in channel, in the order the test called them.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "quillet/clipboard_watcher start", "quillet/hot_key unregisterAll",
                         "quillet/text_clipboard setText", "quillet/url_launcher launch"}));

    EXPECT_EQ(test::callOn(plugins, listener, "onClipboardChanged").kind,
              codec::MethodReply::Kind::Success);
    // The report from the plug-ins' side reached the listener through the services' watcher.
    EXPECT_EQ(counter.changes, 1);
    services.clipboardWatcher.removeListener(&counter);
  }
  // The watcher went with the services: a later report finds nobody to call.
  EXPECT_EQ(test::callOn(plugins, listener, "onClipboardChanged").kind,
            codec::MethodReply::Kind::NotImplemented);
}

TEST(AppServicesTest, TheStoresAndImagesWorkOverWhatTheTestGives) {
  test::TempHome home;
  // The database lives in a temporary directory, separate from the test's home.
  QTemporaryDir folder;
  codec::LocalMessenger plugins(&postToEventLoop);
  AppServices services(&plugins);
  // The database is opened by the test and assigned to the services, so the stores below use it.
  services.database = waitFor(Database::open(folder.path(), QStringLiteral("app"), appSchema()));

  // The clip store works over the same database the services hold.
  ClipReop clips(services.database);
  waitFor(clips.insert(Clip({.content = QStringLiteral("from a screen"), .timestamp = 1})));
  EXPECT_TRUE(waitFor(clips.getByContent(QStringLiteral("from a screen"))).has_value());

  // The image cache lives in the test's home.
  waitFor(services.imageCache.save(QStringLiteral("abc"), ImageVariant::thumbnail,
                                   QByteArrayLiteral("webp")));
  const Clip image({.content = QStringLiteral("image:abc"),
                    .payloadType = Clip::kPayloadImage,
                    .imageId = QStringLiteral("abc")});
  // The saved thumbnail is read back through imageSync using the clip's imageId.
  EXPECT_EQ(waitFor(services.imageSync().loadThumbnail(image)),
            std::optional<QByteArray>(QByteArrayLiteral("webp")));
}

}  // namespace
}  // namespace quillet
