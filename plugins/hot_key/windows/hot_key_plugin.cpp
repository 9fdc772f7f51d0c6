/*
 * Implements the hot-key registry on Windows with RegisterHotKey on the host's top-level window.
 * identifiers_ maps each identifier to its combination. registrations_ holds one system
 * registration per combination with a count of the identifiers using it, so only the last
 * unregister releases it. A WM_HOTKEY sends onKeyDown for every identifier of its combination. A
 * window timer then polls the key until it is up and sends onKeyUp to the same identifiers.
 */
#include "plugins/hot_key/windows/hot_key_plugin.h"

#include <windows.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/codec/method_channel.h"
#include "engine/windows/plugin_registrar.h"
#include "plugins/hot_key/hot_key_channel.h"
#include "plugins/hot_key/windows/virtual_keys.h"

namespace quillet::plugins {

namespace {

// A timer of the host window that the host leaves to the plug-ins.
constexpr UINT_PTR kReleaseTimerId = 0x8101;
// The key state is polled every 15 ms, so onKeyUp follows the real release by up to about that
// long.
constexpr UINT kReleasePollMs = 15;

using Combination = std::pair<unsigned, unsigned>;  // virtual key, modifiers

class HotKeyPlugin : public engine::Plugin, public HotKeyRegistry {
 public:
  explicit HotKeyPlugin(engine::windows::PluginRegistrar* registrar)
      : registrar_(registrar),
        channel_(registrar->messenger(), kHotKeyChannel),
        events_(registrar->messenger(), kHotKeyEventsChannel) {
    channel_.setMethodCallHandler(
        [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          handleHotKeyCall(*this, call, *result);
        });
    registrar->registerTopLevelWindowProcDelegate(
        [this](HWND window, UINT message, WPARAM wParam, LPARAM) {
          return onWindowMessage(window, message, wParam);
        });
  }

  ~HotKeyPlugin() override {
    unregisterAll();
    channel_.setMethodCallHandler({});
  }

 private:
  // id is the one passed to RegisterHotKey and carried back by WM_HOTKEY. users counts the entries
  // of identifiers_ that name the combination.
  struct Registration {
    int id;
    int users;
  };

  // Example: "a" and then "b" register Control+Shift+K. The first calls RegisterHotKey with id 1
  // and sets users to 1; the second finds the combination and only raises users to 2.
  void registerHotKey(const HotKeyRequest& request, codec::MethodResult& result) override {
    unsigned modifiers = 0;
    for (const std::string& name : request.modifiers) {
      const auto modifier = hotKeyModifier(name);
      if (!modifier) return result.error("unsupported_key", "Unknown modifier");
      modifiers |= *modifier;
    }
    const unsigned key = virtualKeyForQtKey(request.qtKey);
    if (key == 0) return result.error("unsupported_key", "The key has no virtual key code");

    // Dropping the identifier's old combination first may release that system registration if this
    // identifier was its last user, before the same combination is registered again below.
    unregister(request.identifier);
    const Combination combination{key, modifiers};
    auto registered = registrations_.find(combination);
    if (registered == registrations_.end()) {
      HWND window = registrar_->topLevelWindow();
      const int id = nextId_;
      // MOD_NOREPEAT keeps a held key from sending repeated WM_HOTKEY messages. nextId_ advances
      // only on success, so a failed id is tried again next time.
      if (!window || !RegisterHotKey(window, id, modifiers | MOD_NOREPEAT, key))
        return result.error("hot_key_unavailable", "Another program holds this key combination");
      ++nextId_;
      // The window last used is kept for UnregisterHotKey and KillTimer.
      window_ = window;
      registered = registrations_.emplace(combination, Registration{id, 0}).first;
    }
    ++registered->second.users;
    identifiers_[request.identifier] = combination;
    result.success();
  }

  void unregister(const std::string& identifier) override {
    const auto found = identifiers_.find(identifier);
    if (found == identifiers_.end()) return;
    const Combination combination = found->second;
    identifiers_.erase(found);
    const auto registered = registrations_.find(combination);
    // The count drops only for an identifier that was found, and at 0 the system registration
    // goes.
    if (registered == registrations_.end() || --registered->second.users > 0) return;
    // IsWindow skips the call once the host window is destroyed.
    if (IsWindow(window_)) UnregisterHotKey(window_, registered->second.id);
    registrations_.erase(registered);
  }

  void unregisterAll() override {
    while (!identifiers_.empty()) unregister(identifiers_.begin()->first);
    // The release timer stops here, and no onKeyUp is sent.
    stopWatchingRelease();
  }

  std::optional<LRESULT> onWindowMessage(HWND window, UINT message, WPARAM wParam) {
    // wParam carries the id given to RegisterHotKey, and a linear search finds its combination.
    if (message == WM_HOTKEY) {
      for (const auto& [combination, registration] : registrations_) {
        if (WPARAM(registration.id) != wParam) continue;
        std::vector<std::string> identifiers = identifiersOf(combination);
        if (identifiers.empty()) return std::nullopt;
        for (const std::string& identifier : identifiers) send("onKeyDown", identifier);
        // One press at a time is followed to its release.
        if (!down_.empty()) releaseAll();
        down_ = std::move(identifiers);
        downKey_ = combination.first;
        // SetTimer with an id already running on the same window replaces that timer.
        SetTimer(window, kReleaseTimerId, kReleasePollMs, nullptr);
        return 0;
      }
      return std::nullopt;
    }
    if (message == WM_TIMER && wParam == kReleaseTimerId) {
      // Only the main key is watched, the high bit of its state telling whether it is down now.
      // Letting go of a modifier first therefore does not end the press.
      if (down_.empty() || !(GetAsyncKeyState(int(downKey_)) & 0x8000)) releaseAll();
      return 0;
    }
    return std::nullopt;
  }

  std::vector<std::string> identifiersOf(const Combination& combination) const {
    std::vector<std::string> identifiers;
    for (const auto& [identifier, named] : identifiers_)
      if (named == combination) identifiers.push_back(identifier);
    return identifiers;
  }

  void releaseAll() {
    // std::exchange empties down_ before the first send, so down_ is already clear while the app
    // is told.
    for (const std::string& identifier : std::exchange(down_, {})) send("onKeyUp", identifier);
    stopWatchingRelease();
  }

  void stopWatchingRelease() {
    if (IsWindow(window_)) KillTimer(window_, kReleaseTimerId);
  }

  void send(const char* method, const std::string& identifier) {
    events_.invokeMethod(method,
                         codec::Map{{codec::Value("identifier"), codec::Value(identifier)}});
  }

  engine::windows::PluginRegistrar* registrar_;
  codec::MethodChannel channel_;
  codec::MethodChannel events_;
  std::map<std::string, Combination> identifiers_;
  std::map<Combination, Registration> registrations_;
  HWND window_ = nullptr;
  // Ids start at 1, and an id that was registered successfully is never handed out again.
  int nextId_ = 1;
  std::vector<std::string> down_;  // pressed and not yet released
  unsigned downKey_ = 0;
};

}  // namespace

void registerHotKeyPlugin(engine::windows::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<HotKeyPlugin>(registrar));
}

}  // namespace quillet::plugins
