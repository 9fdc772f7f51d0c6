// The copy sound of the feedback channel, played into a PulseAudio server of
// the test's own whose only output is a null sink.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "core/wait.h"
#include "engine/codec/local_messenger.h"
#include "host/linux/feedback_channel.h"
#include "host/linux/tray_icon.h"
#include "tests/support/temp_env.h"

namespace quillet::host {
namespace {

class CopySoundTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const QString socket = dir_->filePath("native");
    server_ = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_RUNTIME_PATH", dir_->path());
    environment.insert("PULSE_STATE_PATH", dir_->path());
    environment.insert("HOME", dir_->path());
    // A server that reaches the session bus claims a name there that only
    // one server may hold: the test run shares one bus, so the server of the
    // other test of this suite, started in parallel, would exit at once.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_->filePath("no-bus"));
    server_->setProcessEnvironment(environment);
    server_->setStandardOutputFile(QProcess::nullDevice());
    server_->setStandardErrorFile(QProcess::nullDevice());
    server_->start("pulseaudio",
                   {"--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-n",
                    "--load=module-null-sink",
                    "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    // The socket file appears when the server binds it, a moment before it
    // listens; Qt's audio backend connects once and never retries, so wait
    // until a connection is really accepted.
    waitUntil([&] {
      if (server_->state() == QProcess::NotRunning) return true;
      QLocalSocket probe;
      probe.connectToServer(socket);
      return probe.waitForConnected(100);
    });
    // Read when the process first asks for audio devices, just below.
    pulseServer_ = new test::ScopedEnv("PULSE_SERVER", ("unix:" + socket).toUtf8());
  }
  static void TearDownTestSuite() {
    delete pulseServer_;
    server_->kill();
    server_->waitForFinished(5000);
    delete server_;
    delete dir_;
  }

  void SetUp() override {
    ASSERT_EQ(server_->state(), QProcess::Running) << "pulseaudio did not start";
    ASSERT_TRUE(waitUntil([] { return !QMediaDevices::defaultAudioOutput().isNull(); }))
        << "no audio output";
  }

  // "sound" through the channel, as the app sends it.
  codec::MethodReply sound(codec::BinaryMessenger& messenger) {
    std::optional<codec::MethodReply> reply;
    codec::MethodChannel(&messenger, kFeedbackChannel)
        .invokeMethod("sound", codec::Value(),
                      [&](std::optional<codec::MethodReply> answer) { reply = std::move(answer); });
    EXPECT_TRUE(waitUntil([&] { return reply.has_value(); }));
    return reply.value_or(codec::MethodReply());
  }

  codec::LocalMessenger messenger_{[](std::function<void()> task) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }};
  TrayIcon tray_{[] { return false; }};

  static inline QTemporaryDir* dir_ = nullptr;
  static inline QProcess* server_ = nullptr;
  static inline test::ScopedEnv* pulseServer_ = nullptr;
};

TEST_F(CopySoundTest, EmbeddedSoundPlaysEveryTime) {
  FeedbackChannel channel(&messenger_, &tray_);
  for (int call = 0; call < 2; ++call)
    EXPECT_EQ(sound(messenger_).kind, codec::MethodReply::Kind::Success) << call;
}

TEST_F(CopySoundTest, SoundThatDoesNotLoadFailsFromTheFirstCall) {
  const char* sources[] = {"qrc:/host/no_such_sound.wav", "qrc:/host/quillet.svg"};
  for (const char* source : sources) {
    FeedbackChannel channel(&messenger_, &tray_, QUrl(QString::fromLatin1(source)));
    for (int call = 0; call < 2; ++call) {
      const codec::MethodReply reply = sound(messenger_);
      EXPECT_EQ(reply.kind, codec::MethodReply::Kind::Error) << source << " " << call;
      EXPECT_EQ(reply.errorCode, "copy_sound_failed") << source;
      EXPECT_EQ(reply.errorMessage, std::nullopt) << source;
    }
  }
}

}  // namespace
}  // namespace quillet::host
