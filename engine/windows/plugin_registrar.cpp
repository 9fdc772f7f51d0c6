/*
 * Gives a plug-in the engine's messenger and view, and records what it registers. Window-proc
 * delegates go into the shared list, and their ids are kept here. On destruction, plug-ins are
 * destroyed last-added first, then every delegate id still held is removed from the shared list.
 */
#include "engine/windows/plugin_registrar.h"

#include <algorithm>

namespace quillet::engine::windows {

PluginRegistrar::PluginRegistrar(std::string name, codec::BinaryMessenger* messenger, HWND view,
                                 WindowProcDelegates* delegates)
    : name_(std::move(name)), messenger_(messenger), view_(view), delegates_(delegates) {}

PluginRegistrar::~PluginRegistrar() {
  while (!plugins_.empty()) plugins_.pop_back();
  for (int id : delegateIds_) delegates_->remove(id);
}

HWND PluginRegistrar::topLevelWindow() const {
  // Before the host embeds it, the view hangs below the message-only parent,
  // which is no top-level window of the desktop.
  HWND root = view_ ? GetAncestor(view_, GA_ROOT) : nullptr;
  // Null when the view is its own root or the root's parent is not the desktop.
  if (!root || root == view_ || GetAncestor(root, GA_PARENT) != GetDesktopWindow()) return nullptr;
  return root;
}

int PluginRegistrar::registerTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
  const int id = delegates_->add(std::move(delegate));
  delegateIds_.push_back(id);
  return id;
}

void PluginRegistrar::unregisterTopLevelWindowProcDelegate(int id) {
  delegates_->remove(id);
  delegateIds_.erase(std::remove(delegateIds_.begin(), delegateIds_.end(), id), delegateIds_.end());
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
}

}  // namespace quillet::engine::windows
