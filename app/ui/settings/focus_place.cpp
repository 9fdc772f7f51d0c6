/*
 * Records where the keyboard focus sits under a root as a path of "name#rank" steps, and follows
 * that path in another tree. of walks up from the focused widget to the root, prepending one step
 * per level. giveTo walks down, picking at each level the first direct child whose step matches.
 * It focuses the last widget only if that widget is enabled, visible and accepts focus.
 */
#include "app/ui/settings/focus_place.h"

#include <QWidget>

namespace quillet {

namespace {

QString nameOf(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                        : widget->objectName();
}

// The child widgets of `parent` in the order they were added.
QList<QWidget*> childWidgets(const QWidget* parent) {
  return parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// "name#rank": the rank among the siblings of the same name.
QString stepOf(const QWidget* widget) {
  const QString name = nameOf(widget);
  int rank = 0;
  for (const QWidget* sibling : childWidgets(widget->parentWidget())) {
    if (sibling == widget) break;
    // Only earlier siblings with the same name count: with two widgets named "row" before it, the
    // step is "row#2".
    if (nameOf(sibling) == name) ++rank;
  }
  return name + QLatin1Char('#') + QString::number(rank);
}

}  // namespace

FocusPlace FocusPlace::of(const QWidget* root) {
  FocusPlace place;
  const QWidget* focused = root ? root->window()->focusWidget() : nullptr;
  if (!root || !focused || !root->isAncestorOf(focused)) return place;
  for (const QWidget* widget = focused; widget != root; widget = widget->parentWidget())
    place.steps_.prepend(stepOf(widget));
  return place;
}

void FocusPlace::giveTo(QWidget* root) const {
  if (isEmpty() || !root) return;
  QWidget* widget = root;
  for (const QString& step : steps_) {
    QWidget* next = nullptr;
    for (QWidget* child : childWidgets(widget))
      if (stepOf(child) == step) {
        next = child;
        break;
      }
    // A step with no match in the new tree stops the walk and leaves the focus where it is.
    if (!next) return;
    widget = next;
  }
  if (widget->isEnabled() && widget->isVisibleTo(root) && widget->focusPolicy() != Qt::NoFocus)
    widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace quillet
