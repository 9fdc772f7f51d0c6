#include "app/ui/settings/label_button.h"

#include <QEvent>

namespace quillet {

LabelButton::LabelButton(const QString& label, std::function<void()> onPressed, int labelPixelSize,
                         QFont::Weight labelWeight, QWidget* parent)
    : QAbstractButton(parent), labelPixelSize_(labelPixelSize), labelWeight_(labelWeight) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  if (onPressed) connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
}

QFont LabelButton::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(labelPixelSize_);
  font.setWeight(labelWeight_);
  return font;
}

void LabelButton::changeEvent(QEvent* event) {
  // The label's size follows the font the window gives the button.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

}  // namespace quillet
