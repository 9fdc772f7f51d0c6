// PluginRegistrar: what a platform plug-in gets from the engine when the host
// registers it (Engine::registrarForPlugin). One registrar per plug-in name;
// it lives as long as the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/binary_messenger.h"
#include "engine/delegate_list.h"
#include "engine/plugin.h"

namespace quillet::engine {

// The delegates that see the native events of the host's top-level window,
// forwarded by the host after its own filtering (Engine::
// handleTopLevelNativeEvent). On X11 eventType is "xcb_generic_event_t" and
// message an xcb_generic_event_t*.
using NativeEventDelegates = DelegateList<std::intptr_t, std::string_view, void*>;
using NativeEventDelegate = NativeEventDelegates::Delegate;

class PluginRegistrar {
 public:
  // topLevelWindow tells the native window that holds the engine's view.
  PluginRegistrar(std::string name, codec::BinaryMessenger* messenger,
                  std::function<std::uintptr_t()> topLevelWindow, NativeEventDelegates* delegates);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  const std::string& name() const { return name_; }
  codec::BinaryMessenger* messenger() const { return messenger_; }
  // The native window (on X11 its window id) of the top-level window that
  // holds the engine's view: the host's window once it embedded the view.
  std::uintptr_t topLevelWindow() const { return topLevelWindow_(); }

  // Delegates are asked in the order they were registered; the id removes one.
  int registerNativeEventDelegate(NativeEventDelegate delegate);
  void unregisterNativeEventDelegate(int id);

  // Keeps plugin alive until the engine is destroyed (plug-ins go first, in
  // the reverse order of their addition).
  void addPlugin(std::unique_ptr<Plugin> plugin);

 private:
  std::string name_;
  codec::BinaryMessenger* messenger_;
  std::function<std::uintptr_t()> topLevelWindow_;
  NativeEventDelegates* delegates_;
  std::vector<int> delegateIds_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace quillet::engine
