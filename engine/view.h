// View: the engine's view as a host built with Qt embeds it, a widget whose
// one child, the app's root widget, fills it. The embedding interface
// (engine.h) names it only as an opaque type.
#pragma once

#include <QWidget>

namespace quillet::engine {

class View final : public QWidget {
 public:
  View();
};

}  // namespace quillet::engine
