// Readable GoogleTest output for the records and Qt texts.
#pragma once

#include "app/model/clip.h"
#include "app/model/folder.h"

#include <ostream>

#include "tests/support/qt_printers.h"

namespace quillet {

inline void PrintTo(const Clip& clip, std::ostream* out) {
  *out << clip.toJson().toStdString();
}
inline void PrintTo(const Folder& folder, std::ostream* out) {
  *out << folder.toString().toStdString();
}

}  // namespace quillet
