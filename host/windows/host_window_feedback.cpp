// The copy feedback the app asks for on the feedback channel: the copy sound
// and one run of the tray icon's animation.
#include "host/windows/host_window.h"

#include <mmsystem.h>

namespace quillet::host {

namespace {

constexpr int kCopySound = 105;

}  // namespace

void HostWindow::handleFeedbackCall(const codec::MethodCall& call, codec::MethodResult& result) {
  if (call.method == "sound") {
    if (PlaySoundW(MAKEINTRESOURCEW(kCopySound), GetModuleHandleW(nullptr),
                   SND_RESOURCE | SND_ASYNC | SND_NODEFAULT))
      result.success();
    else
      result.error("copy_sound_failed");
  } else if (call.method == "rotate") {
    if (recordHoldsIcon() && animationFrame == 0 &&
        SetTimer(windowHandle(), kAnimationTimerId, kAnimationPeriodMs, nullptr) != 0)
      stepTrayAnimation();
    result.success();
  } else {
    result.notImplemented();
  }
}

void HostWindow::stepTrayAnimation() {
  const std::size_t next = animationFrame + 1;
  if (next < 4) {
    HICON icon = trayIconFor(taskbarIsLight, next);
    if (icon && showTrayIconImage(icon)) {
      animationFrame = next;
      return;
    }
  }
  KillTimer(windowHandle(), kAnimationTimerId);
  animationFrame = 0;
  showTrayIconImage(trayIconData.hIcon);
}

}  // namespace quillet::host
