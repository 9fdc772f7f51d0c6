// The host's copy feedback channel "com.vessant.orrel.quillet.windows.feedback".
//
//   "sound"  (arguments ignored) -> null once the embedded copy sound started
//            playing (asynchronously; a second call restarts it); error
//            "copy_sound_failed" with a null message when it cannot play (no
//            audio output, or the sound could not be loaded). The sound is
//            loaded at the first call, which waits for the outcome.
//   "rotate" (arguments ignored) -> null, always; starts one run of the tray
//            animation (TrayIcon::rotate)
#pragma once

#include <QObject>
#include <QUrl>

#include "engine/codec/binary_messenger.h"
#include "engine/codec/method_channel.h"

class QSoundEffect;

namespace quillet::host {

class TrayIcon;

inline constexpr const char* kFeedbackChannel = "com.vessant.orrel.quillet.windows.feedback";

class FeedbackChannel : public QObject {
  Q_OBJECT

 public:
  // sound: the WAV file to play, the embedded one unless a test names
  // another.
  FeedbackChannel(codec::BinaryMessenger* messenger, TrayIcon* tray,
                  QUrl sound = QUrl(QStringLiteral("qrc:/host/copy.wav")),
                  QObject* parent = nullptr);
  ~FeedbackChannel() override;

  void handle(const codec::MethodCall& call, codec::MethodResult& result);

 private:
  bool playSound();

  codec::MethodChannel channel_;
  TrayIcon* tray_;
  QUrl source_;
  QSoundEffect* sound_ = nullptr;  // made at the first "sound"
};

}  // namespace quillet::host
