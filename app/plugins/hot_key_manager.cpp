/*
 * Keeps a map from hot-key identifier to the key and its handlers, registers and unregisters keys
 * with the plug-in over one channel, and routes press reports from the events channel to those
 * handlers through dispatch. A key is recorded only after the plug-in accepts it, and forgotten
 * before the plug-in is asked to drop it.
 */
#include "app/plugins/hot_key_manager.h"

namespace quillet {

namespace {

codec::Value identifierMap(const QString& identifier) {
  return codec::Value(codec::Map{{codec::Value("identifier"), toValue(identifier)}});
}

}  // namespace

codec::Value HotKey::toMap() const {
  codec::List names;
  for (const QString& modifier : modifiers) names.push_back(toValue(modifier));
  // The keyCode sits in a nested map, and the modifiers become a list of strings in their given
  // order.
  return codec::Value(codec::Map{
      {codec::Value("identifier"), toValue(identifier)},
      {codec::Value("key"),
       codec::Value(codec::Map{{codec::Value("keyCode"), codec::Value(std::int32_t(keyCode))}})},
      {codec::Value("modifiers"), codec::Value(std::move(names))},
      {codec::Value("scope"), toValue(scope)},
  });
}

HotKeyManager::HotKeyManager(codec::BinaryMessenger* messenger)
    : channel_("quillet/hot_key", messenger), eventsChannel_("quillet/hot_key/events", messenger) {}

HotKeyManager::~HotKeyManager() {
  if (answering_) eventsChannel_.removeMethodCallHandler();
}

// Set again at each registration (replacing the earlier, identical one), so
// that it is on whichever messenger the channel reaches now.
void HotKeyManager::ensureEventHandler() {
  eventsChannel_.setMethodCallHandler([this](codec::MethodCall call) -> Task<codec::Value> {
    dispatch(call.method, call.arguments);
    co_return codec::Value();
  });
  answering_ = true;
}

void HotKeyManager::dispatch(const std::string& method, const codec::Value& arguments) {
  const codec::Value* identifier = arguments.find("identifier");
  const std::string* text = identifier ? identifier->getIf<std::string>() : nullptr;
  // A report without a string identifier, or for a key not registered here, calls nothing and is
  // still answered null.
  if (!text) return;
  const auto found = registrations_.find(toQString(*text));
  if (found == registrations_.end()) return;
  const Registration registration = found->second;  // a handler may unregister
  if (method == "onKeyDown" && registration.keyDown) registration.keyDown(registration.hotKey);
  if (method == "onKeyUp" && registration.keyUp) registration.keyUp(registration.hotKey);
}

Task<void> HotKeyManager::registerHotKey(HotKey hotKey, Handler keyDown, Handler keyUp) {
  ensureEventHandler();
  // When the plug-in refuses, the failure leaves here before the map is touched, so no handlers
  // remain for a key it does not hold.
  co_await channel_.invokeMethod("register", hotKey.toMap());
  const QString identifier = hotKey.identifier;
  registrations_[identifier] = {std::move(hotKey), std::move(keyDown), std::move(keyUp)};
}

Task<void> HotKeyManager::unregister(HotKey hotKey) {
  // Forgotten first, so presses that arrive while the call is in flight are dropped, even if the
  // call fails.
  registrations_.erase(hotKey.identifier);
  co_await channel_.invokeMethod("unregister", identifierMap(hotKey.identifier));
}

Task<void> HotKeyManager::unregisterAll() {
  registrations_.clear();
  co_await channel_.invokeMethod("unregisterAll");
}

}  // namespace quillet
