#include "host/linux/feedback_channel.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "host/linux/tray_icon.h"

namespace quillet::host {

namespace {

// Loading the embedded sound takes milliseconds; this only bounds a load that
// hangs.
constexpr int kLoadTimeoutMs = 2000;

}  // namespace

FeedbackChannel::FeedbackChannel(codec::BinaryMessenger* messenger, TrayIcon* tray, QUrl sound,
                                 QObject* parent)
    : QObject(parent),
      channel_(messenger, kFeedbackChannel),
      tray_(tray),
      source_(std::move(sound)) {
  channel_.setMethodCallHandler(
      [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        handle(call, *result);
      });
}

FeedbackChannel::~FeedbackChannel() {
  channel_.setMethodCallHandler({});
}

void FeedbackChannel::handle(const codec::MethodCall& call, codec::MethodResult& result) {
  if (call.method == "sound") {
    if (playSound())
      result.success();
    else
      result.error("copy_sound_failed");
  } else if (call.method == "rotate") {
    tray_->rotate();
    result.success();
  } else {
    result.notImplemented();
  }
}

bool FeedbackChannel::playSound() {
  // Without an output device the effect would "play" into nothing; the app
  // is told instead.
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull()) return false;
  if (sound_ == nullptr) {
    sound_ = new QSoundEffect(output, this);
    sound_->setSource(source_);
  }
  // The effect loads the file in the background and would "play" a file that
  // then fails to load; the reply must tell, so the first call waits.
  if (sound_->status() == QSoundEffect::Loading) {
    QEventLoop loaded;
    connect(sound_, &QSoundEffect::statusChanged, &loaded, &QEventLoop::quit);
    QTimer::singleShot(kLoadTimeoutMs, &loaded, &QEventLoop::quit);
    loaded.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (sound_->status() != QSoundEffect::Ready) return false;
  sound_->stop();  // a second sound starts from the beginning
  sound_->play();
  return true;
}

}  // namespace quillet::host
