// PluginRegistrar: what a platform plug-in gets from the Windows engine when
// the host registers it (Engine::registrarForPlugin). One registrar per
// plug-in name; it lives as long as the engine.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/codec/binary_messenger.h"
#include "engine/delegate_list.h"
#include "engine/plugin.h"

namespace quillet::engine::windows {

// Sees a message of the host's top-level window, forwarded by the host after
// its own filtering (ViewController::handleTopLevelWindowProc).
using WindowProcDelegates = DelegateList<LRESULT, HWND, UINT, WPARAM, LPARAM>;
using WindowProcDelegate = WindowProcDelegates::Delegate;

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
