#include "engine/plugin_registrar.h"

namespace quillet::engine {

PluginRegistrar::PluginRegistrar(std::string name, codec::BinaryMessenger* messenger, QWidget* view,
                                 NativeEventDelegates* delegates)
    : name_(std::move(name)), messenger_(messenger), view_(view), delegates_(delegates) {
}

PluginRegistrar::~PluginRegistrar() {
  while (!plugins_.empty()) plugins_.pop_back();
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

int NativeEventDelegates::add(NativeEventDelegate delegate) {
  const int id = nextId_++;
  delegates_.emplace(id, std::move(delegate));
  return id;
}

void NativeEventDelegates::remove(int id) {
  delegates_.erase(id);
}

std::optional<qintptr> NativeEventDelegates::dispatch(const QByteArray& eventType,
                                                      void* message) const {
  // A snapshot: a delegate may add or remove delegates while it runs.
  const auto snapshot = delegates_;
  for (const auto& [id, delegate] : snapshot) {
    if (!delegates_.count(id)) continue;
    if (auto result = delegate(eventType, message)) return result;
  }
  return std::nullopt;
}

}  // namespace quillet::engine
