// Readable GoogleTest output for locales and texts.
#pragma once

#include <ostream>

#include "app/l10n/app_locale.h"
#include "tests/support/qt_printers.h"

namespace quillet {

inline void PrintTo(const AppLocale& locale, std::ostream* out) {
  *out << '"' << locale.toTag().toStdString() << '"';
}

}  // namespace quillet
