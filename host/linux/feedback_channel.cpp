#include "host/linux/feedback_channel.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "host/linux/tray_icon.h"

namespace quillet::host {

FeedbackChannel::FeedbackChannel(codec::BinaryMessenger* messenger, TrayIcon* tray, QObject* parent)
    : QObject(parent), channel_(messenger, kFeedbackChannel), tray_(tray) {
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
    sound_->setSource(QUrl(QStringLiteral("qrc:/host/copy.wav")));
  }
  if (sound_->status() == QSoundEffect::Error) return false;
  sound_->stop();  // a second sound starts from the beginning
  sound_->play();
  return true;
}

}  // namespace quillet::host
