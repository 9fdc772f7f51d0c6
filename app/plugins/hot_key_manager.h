// The app's side of the global hot-key plug-in.
//
// Channel "quillet/hot_key":
//   "register"      HotKey::toMap()        -> null
//   "unregister"    {"identifier": string} -> null
//   "unregisterAll" (no arguments)         -> null
// The plug-in reports presses on "quillet/hot_key/events": "onKeyDown" and
// "onKeyUp" with {"identifier": string}; the manager calls the handlers given
// at registration.
//
// The app's one manager belongs to its AppServices (app/services); a test makes
// its own over a messenger with a fake plug-in.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

#include "app/platform/platform_channel.h"
#include "core/task.h"
#include "engine/codec/value.h"

namespace quillet {

struct HotKey {
  QString identifier;     // a UUID text
  int keyCode = 0;        // a Qt::Key
  QStringList modifiers;  // "alt", "control", "shift", "meta"
  QString scope = QStringLiteral("system");

  // {"identifier", "key": {"keyCode"}, "modifiers", "scope"}: what the
  // plug-in takes, and the hot key's readable form in logs.
  codec::Value toMap() const;
};

class HotKeyManager {
 public:
  using Handler = std::function<void(const HotKey&)>;

  // Over `messenger` (which must outlive the manager), else over the app's
  // messenger at each call.
  explicit HotKeyManager(codec::BinaryMessenger* messenger = nullptr);
  // Stops answering the plug-in's presses; the hot keys stay registered.
  ~HotKeyManager();
  HotKeyManager(const HotKeyManager&) = delete;
  HotKeyManager& operator=(const HotKeyManager&) = delete;

  // Registers the hot key system-wide; keyDown and keyUp (may be empty) are
  // called for its presses. Fails with the plug-in's errors ("unsupported_key",
  // "hot_key_unavailable") as ChannelError.
  Task<void> registerHotKey(HotKey hotKey, Handler keyDown, Handler keyUp);
  Task<void> unregister(HotKey hotKey);
  // Every hot key the plug-in holds, also those of an earlier run.
  Task<void> unregisterAll();

 private:
  struct Registration {
    HotKey hotKey;
    Handler keyDown;
    Handler keyUp;
  };
  void ensureEventHandler();
  void dispatch(const std::string& method, const codec::Value& arguments);

  PlatformChannel channel_;
  PlatformChannel eventsChannel_;
  bool answering_ = false;
  std::map<QString, Registration> registrations_;
};

}  // namespace quillet
