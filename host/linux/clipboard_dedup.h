// Letting each clipboard change through once.
//
// The X server may report one change of the CLIPBOARD owner more than once
// (a program that sets the same ownership again, or a notification sent on by
// another client). The app would read the clipboard and store the clip anew
// each time, so the host passes on only notifications whose owner and owner
// timestamp differ from the last one it let through.
#pragma once

#include <cstdint>

namespace quillet::host {

class ClipboardDedup {
 public:
  // True when the notification is new (and remembers it), false for a repeat.
  bool letThrough(std::uint32_t owner, std::uint32_t selectionTimestamp) {
    if (seen_ && owner == owner_ && selectionTimestamp == timestamp_) return false;
    seen_ = true;
    owner_ = owner;
    timestamp_ = selectionTimestamp;
    return true;
  }

 private:
  bool seen_ = false;
  std::uint32_t owner_ = 0;
  std::uint32_t timestamp_ = 0;
};

}  // namespace quillet::host
