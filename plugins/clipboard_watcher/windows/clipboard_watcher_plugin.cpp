/*
 * Windows counterpart of the watcher plug-in. The channel handler toggles setWatching, which
 * registers the host's top-level window with AddClipboardFormatListener. A top-level
 * window-procedure delegate turns WM_CLIPBOARDUPDATE for that window into onClipboardChanged on
 * the listener channel. Destruction stops watching, then clears the handler.
 */
#include "plugins/clipboard_watcher/windows/clipboard_watcher_plugin.h"

#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/windows/plugin_registrar.h"

namespace quillet::plugins {

namespace {

class ClipboardWatcherPlugin : public engine::Plugin {
 public:
  explicit ClipboardWatcherPlugin(engine::windows::PluginRegistrar* registrar)
      : registrar_(registrar),
        channel_(registrar->messenger(), kClipboardWatcherChannel),
        listener_(registrar->messenger(), kClipboardWatcherListenerChannel) {
    channel_.setMethodCallHandler(
        [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          handleClipboardWatcherCall(
              call, *result, [this](bool on) { return setWatching(on); },
              "The system cannot report clipboard changes");
        });
    registrar_->registerTopLevelWindowProcDelegate(
        [this](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
          // window_ is null when stopped, so no window matches and nothing is sent.
          if (message == WM_CLIPBOARDUPDATE && window == window_)
            listener_.invokeMethod("onClipboardChanged", codec::Value());
          return std::nullopt;  // others may want to see the change too
        });
  }

  ~ClipboardWatcherPlugin() override {
    setWatching(false);
    channel_.setMethodCallHandler({});
  }

 private:
  // The window is looked up when the app starts the watcher: by then the host
  // has embedded the view in its top-level window.
  bool setWatching(bool on) {
    if (on == (window_ != nullptr)) return true;
    if (on) {
      HWND window = registrar_->topLevelWindow();
      // With no top-level window yet, or when the system refuses, start fails and window_ stays
      // null, so a later start can try again.
      if (!window || !AddClipboardFormatListener(window)) return false;
      window_ = window;
    } else {
      // The window may already be gone at shutdown; the listener is then not removed, and the
      // state is cleared either way.
      if (IsWindow(window_)) RemoveClipboardFormatListener(window_);
      window_ = nullptr;
    }
    return true;
  }

  engine::windows::PluginRegistrar* registrar_;
  codec::MethodChannel channel_;
  codec::MethodChannel listener_;
  HWND window_ = nullptr;  // the watched window while running
};

}  // namespace

void registerClipboardWatcherPlugin(engine::windows::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<ClipboardWatcherPlugin>(registrar));
}

}  // namespace quillet::plugins
