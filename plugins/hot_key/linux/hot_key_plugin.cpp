/*
 * Implements the hot-key registry on X11. Each registration grabs its key code and modifier mask
 * on the root window, once per lock-modifier variant, and records it in grabs_ under its
 * identifier. Key events come back through the native event delegate. A press matching a grab
 * sends onKeyDown for every identifier holding that combination and is remembered in down_ by key
 * code, so the release can send onKeyUp to the same identifiers. Several identifiers may share one
 * combination, and the X grab is dropped only when the last of them is unregistered.
 */
#include "plugins/hot_key/linux/hot_key_plugin.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "engine/codec/method_channel.h"
#include "engine/plugin_registrar.h"
#include "plugins/common/linux/x11_support.h"
#include "plugins/hot_key/hot_key_channel.h"
#include "plugins/hot_key/linux/x11_keys.h"

// Last: Xlib defines macros (Bool, None, Status) that clash with the names above.
#include <X11/X.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace quillet::plugins {

namespace {

// A grab only matches the exact modifier state, so each hot key is grabbed
// once per combination of the lock modifiers the user may have on.
constexpr std::uint16_t kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// The key code and modifier mask as grabbed, without the lock bits that kLockVariants adds. Two
// grabs are the same combination when both fields are equal.
struct Grab {
  xcb_keycode_t keycode;
  std::uint16_t modifiers;
};

class HotKeyPlugin : public engine::Plugin, public HotKeyRegistry {
 public:
  // The call handler and the event delegate both capture this.
  explicit HotKeyPlugin(engine::PluginRegistrar* registrar)
      : channel_(registrar->messenger(), kHotKeyChannel),
        events_(registrar->messenger(), kHotKeyEventsChannel) {
    channel_.setMethodCallHandler(
        [this](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
          handleHotKeyCall(*this, call, *result);
        });
    registrar->registerNativeEventDelegate(
        [this](std::string_view type, void* message) { return onNativeEvent(type, message); });
  }

  // Grabs are released before the call handler is cleared, so none stays on the root window after
  // the plug-in is gone.
  ~HotKeyPlugin() override {
    unregisterAll();
    channel_.setMethodCallHandler({});
  }

 private:
  // Checks run in order: modifiers, key, X connection, key code, and each failure answers before
  // anything is released. Example: ["control", "alt"] give ControlMask | Mod1Mask, and Qt::Key_K
  // gives XK_k and then the key code that produces it on this keyboard.
  void registerHotKey(const HotKeyRequest& request, codec::MethodResult& result) override {
    const std::int64_t qtKey = request.qtKey;

    std::uint16_t mask = 0;
    for (const std::string& name : request.modifiers) {
      const auto bit = modifierMask(name);
      if (!bit) return result.error("unsupported_key", "Unknown modifier");
      mask |= *bit;
    }
    // The range check keeps the int conversion exact. A code outside it, such as 2^40, becomes
    // keysym 0 and so "unsupported_key".
    const unsigned long keysym = qtKey > 0 && qtKey < 0x7fffffff ? keysymForQtKey(int(qtKey)) : 0;
    Display* display = x11::display();
    xcb_connection_t* connection = x11::connection();
    if (display == nullptr || connection == nullptr)
      return result.error("hot_key_unavailable", "No X server");
    // XKeysymToKeycode gives 0 when no key in the current keyboard map produces the keysym.
    const xcb_keycode_t keycode = keysym ? XKeysymToKeycode(display, keysym) : 0;
    if (keycode == 0) return result.error("unsupported_key", "The key has no key code here");

    // The identifier's earlier grab is released before the new grab is tried, so after a failed
    // grab the identifier holds none.
    unregister(request.identifier);
    const Grab grab{keycode, mask};
    if (!grabAll(connection, grab))
      return result.error("hot_key_unavailable", "Another program holds this key combination");
    grabs_[request.identifier] = grab;
    result.success();
  }

  // Checked requests: a combination another client holds fails with
  // BadAccess, which must reach the app rather than Qt's error log.
  static bool grabAll(xcb_connection_t* connection, const Grab& grab) {
    const std::uint32_t root = x11::rootWindow();
    // All four requests are sent before any is checked. xcb_request_check then waits for each
    // one's outcome in turn.
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t lock : kLockVariants)
      cookies.push_back(xcb_grab_key_checked(connection, 0, root, grab.modifiers | lock,
                                             grab.keycode, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC));
    bool ok = true;
    for (const xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        ok = false;
        // XCB leaves the error reply to the caller to free.
        std::free(error);
      }
    }
    // On any failure every variant is ungrabbed, those that succeeded included, so a combination
    // is grabbed either in all lock states or in none.
    if (!ok) ungrabAll(connection, grab);
    return ok;
  }

  static void ungrabAll(xcb_connection_t* connection, const Grab& grab) {
    for (const std::uint16_t lock : kLockVariants)
      xcb_ungrab_key(connection, grab.keycode, x11::rootWindow(), grab.modifiers | lock);
    // Ungrab requests are unchecked and buffered, and the flush sends them now rather than with
    // some later request.
    xcb_flush(connection);
  }

  void unregister(const std::string& identifier) override {
    const auto found = grabs_.find(identifier);
    if (found == grabs_.end()) return;
    const Grab grab = found->second;
    grabs_.erase(found);
    // Another identifier may hold the same combination; it keeps its grab.
    for (const auto& [other, otherGrab] : grabs_)
      if (otherGrab.keycode == grab.keycode && otherGrab.modifiers == grab.modifiers) return;
    // Without a connection the ungrab is skipped, but the record has already been erased.
    if (xcb_connection_t* connection = x11::connection()) ungrabAll(connection, grab);
  }

  // unregister erases the entry it is given, so the loop keeps taking the map's first entry
  // instead of iterating over the map.
  void unregisterAll() override {
    while (!grabs_.empty()) unregister(grabs_.begin()->first);
  }

  // Looks only at XCB events, and only while some grab exists. It returns 1 when at least one
  // event was sent to the app and nothing otherwise.
  std::optional<std::intptr_t> onNativeEvent(std::string_view type, void* message) {
    if (type != "xcb_generic_event_t" || grabs_.empty()) return std::nullopt;
    const auto* event = static_cast<const xcb_key_press_event_t*>(message);
    // Masking off the top bit, which marks events sent by another client, leaves the event type.
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return std::nullopt;
    // Only events reported on the root window, where the grabs are, count.
    if (event->event != x11::rootWindow()) return std::nullopt;
    std::vector<std::string> identifiers;
    if (kind == XCB_KEY_PRESS) {
      // Lock bits are stripped, so a press with Caps Lock on still matches a grab made without it.
      // The remaining modifiers must equal the grab's exactly: Control+Shift does not match a
      // Control-only grab.
      const std::uint16_t modifiers = event->state & kHotKeyModifiers;
      for (const auto& [identifier, grab] : grabs_)
        if (grab.keycode == event->detail && grab.modifiers == modifiers)
          identifiers.push_back(identifier);
      // A press that matches nothing leaves down_ as it is. A repeated press of the same key code
      // replaces that key code's list.
      if (!identifiers.empty()) down_[event->detail] = identifiers;
    } else {
      // The release belongs to the press whatever modifiers are still held:
      // the user may let go of Alt before C.
      const auto found = down_.find(event->detail);
      // A release with no recorded press sends nothing.
      if (found != down_.end()) {
        identifiers = std::move(found->second);
        down_.erase(found);
      }
    }
    for (const std::string& identifier : identifiers)
      events_.invokeMethod(kind == XCB_KEY_PRESS ? "onKeyDown" : "onKeyUp",
                           codec::Map{{codec::Value("identifier"), codec::Value(identifier)}});
    return identifiers.empty() ? std::nullopt : std::optional<std::intptr_t>(1);
  }

  codec::MethodChannel channel_;
  codec::MethodChannel events_;
  // Maps each identifier to its grab. Several identifiers may hold equal grabs.
  std::map<std::string, Grab> grabs_;
  // Hot keys pressed and not yet released, by key code.
  std::map<xcb_keycode_t, std::vector<std::string>> down_;
};

}  // namespace

void registerHotKeyPlugin(engine::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<HotKeyPlugin>(registrar));
}

}  // namespace quillet::plugins
