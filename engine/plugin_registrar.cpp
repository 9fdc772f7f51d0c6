/*
 * Binds one plug-in name to the engine's shared messenger and shared delegate list. It records the
 * ids of the delegates it added, so they leave the shared list with it, and owns the plug-in
 * objects handed to it.
 */
#include "engine/plugin_registrar.h"

namespace quillet::engine {

PluginRegistrar::PluginRegistrar(std::string name, codec::BinaryMessenger* messenger,
                                 std::function<std::uintptr_t()> topLevelWindow,
                                 NativeEventDelegates* delegates)
    : name_(std::move(name)),
      messenger_(messenger),
      topLevelWindow_(std::move(topLevelWindow)),
      delegates_(delegates) {}

PluginRegistrar::~PluginRegistrar() {
  while (!plugins_.empty()) plugins_.pop_back();
  // Delegates are removed only after the plug-ins are gone; ids unregistered earlier were already
  // erased from delegateIds_.
  for (int id : delegateIds_) delegates_->remove(id);
}

int PluginRegistrar::registerNativeEventDelegate(NativeEventDelegate delegate) {
  const int id = delegates_->add(std::move(delegate));
  delegateIds_.push_back(id);
  return id;
}

void PluginRegistrar::unregisterNativeEventDelegate(int id) {
  delegates_->remove(id);
  std::erase(delegateIds_, id);
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
}

}  // namespace quillet::engine
