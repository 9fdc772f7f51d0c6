/*
 * Registers a plug-in that answers the watcher channel through handleClipboardWatcherCall and sees
 * every native event the registrar offers. setWatching subscribes the host's top-level X window to
 * XFixes owner changes of CLIPBOARD and keeps that window in window_. onNativeEvent turns matching
 * notifications into onClipboardChanged calls on the listener channel, but only while window_ is
 * non-zero. The destructor stops watching, then removes the handler.
 */
#include "plugins/clipboard_watcher/linux/clipboard_watcher_plugin.h"

#include <memory>

#include "engine/codec/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/linux/x11_support.h"

namespace quillet::plugins {

namespace {

class ClipboardWatcherPlugin : public engine::Plugin {
 public:
  explicit ClipboardWatcherPlugin(engine::PluginRegistrar* registrar)
      : registrar_(registrar),
        channel_(registrar->messenger(), kClipboardWatcherChannel),
        listener_(registrar->messenger(), kClipboardWatcherListenerChannel) {
    channel_.setMethodCallHandler(
        [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          handleClipboardWatcherCall(
              call, *result, [this](bool on) { return setWatching(on); },
              "The X server cannot report clipboard changes");
        });
    registrar_->registerNativeEventDelegate(
        [this](std::string_view type, void* message) -> std::optional<std::intptr_t> {
          onNativeEvent(type, message);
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
    // Starting while running, or stopping while stopped, does nothing and reports success; a
    // non-zero window_ is the running state.
    if (on == (window_ != 0)) return true;
    if (on) {
      const auto window = std::uint32_t(registrar_->topLevelWindow());
      // A failed subscription, for example without XFixes or with a zero window, leaves window_ at
      // 0 so that a later start can try again.
      if (!x11::watchSelectionOwner(window, x11::atom("CLIPBOARD"), true)) return false;
      window_ = window;
    } else {
      x11::watchSelectionOwner(window_, x11::atom("CLIPBOARD"), false);
      window_ = 0;
    }
    return true;
  }

  void onNativeEvent(std::string_view type, void* message) {
    if (window_ == 0) return;
    const auto change = x11::selectionOwnerChange(type, message);
    // Only CLIPBOARD changes delivered for the watched window count; other selections and other
    // windows' notifications are ignored.
    if (!change || change->window != window_ || change->selection != x11::atom("CLIPBOARD")) return;
    listener_.invokeMethod("onClipboardChanged", codec::Value());
  }

  engine::PluginRegistrar* registrar_;
  codec::MethodChannel channel_;
  codec::MethodChannel listener_;
  std::uint32_t window_ = 0;  // the watched window while running, else 0
};

}  // namespace

void registerClipboardWatcherPlugin(engine::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<ClipboardWatcherPlugin>(registrar));
}

}  // namespace quillet::plugins
