// PluginRegistrar: what a platform plug-in gets from the Windows engine when
// the host registers it (Engine::registrarForPlugin). One registrar per
// plug-in name; it lives as long as the engine.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/binary_messenger.h"

namespace quillet::engine::windows {

// Base of the plug-in objects the engine keeps alive (addPlugin).
class Plugin {
 public:
  virtual ~Plugin() = default;
};

// Sees a message of the host's top-level window, forwarded by the host after
// its own filtering (ViewController::handleTopLevelWindowProc). Returns a
// result when it handled the message (nobody else sees it then), nullopt
// otherwise.
using WindowProcDelegate =
    std::function<std::optional<LRESULT>(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// The engine's ordered list of top-level window delegates.
class WindowProcDelegates {
 public:
  int add(WindowProcDelegate delegate);
  void remove(int id);
  // Offers the message to each delegate in order of registration until one
  // handles it.
  std::optional<LRESULT> dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  int nextId_ = 1;
  std::map<int, WindowProcDelegate> delegates_;
};

class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, codec::BinaryMessenger* messenger, HWND view,
                  WindowProcDelegates* delegates);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  const std::string& name() const { return name_; }
  codec::BinaryMessenger* messenger() const { return messenger_; }
  HWND view() const { return view_; }
  // The top-level window that holds the view once the host embedded it (the
  // window whose messages the delegates see); null before.
  HWND topLevelWindow() const;

  int registerTopLevelWindowProcDelegate(WindowProcDelegate delegate);
  void unregisterTopLevelWindowProcDelegate(int id);

  // Keeps plugin alive until the engine is destroyed (plug-ins go first, in
  // the reverse order of their addition).
  void addPlugin(std::unique_ptr<Plugin> plugin);

 private:
  std::string name_;
  codec::BinaryMessenger* messenger_;
  HWND view_;
  WindowProcDelegates* delegates_;
  std::vector<int> delegateIds_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace quillet::engine::windows
