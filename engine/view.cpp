/*
 * Gives the view a vertical layout with no margins or spacing, so its one child fills it.
 */
#include "engine/view.h"

#include <QVBoxLayout>

namespace quillet::engine {

View::View() {
  setObjectName(QStringLiteral("QuilletEngineView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

}  // namespace quillet::engine
