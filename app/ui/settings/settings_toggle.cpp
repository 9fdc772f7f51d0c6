/*
 * Builds a settings row whose trailing switch never changes its own shown value. A click on the
 * switch, or a left release inside the row, calls the change action with the negated value, then
 * resets the switch to value_. Without a change action the switch is disabled and both paths do
 * nothing.
 */
#include "app/ui/settings/settings_toggle.h"

#include <QMouseEvent>
#include <QPointer>

#include "app/ui/support/switch.h"

namespace quillet {

SettingsToggle::SettingsToggle(const QString& title, const QString& icon, bool value,
                               ChangeAction onChanged, std::optional<QString> subtitle,
                               QWidget* parent)
    : SettingsRow({.title = title,
                   .icon = icon,
                   .subtitle = subtitle ? subtitleLabel(*subtitle) : nullptr,
                   .trailing = new Switch},
                  parent),
      switch_(static_cast<Switch*>(trailing())),
      value_(value),
      onChanged_(std::move(onChanged)) {
  switch_->setCheckable(true);
  switch_->setChecked(value_);
  switch_->setEnabled(bool(onChanged_));
  switch_->setAccessibleName(title);
  // The switch reports the press; the value it shows stays the given one.
  connect(switch_, &Switch::clicked, this, [this] { toggle(); });
  setFocusPolicy(Qt::NoFocus);
}

void SettingsToggle::mouseReleaseEvent(QMouseEvent* event) {
  // The release must land inside the row, so a press dragged out of the row does not toggle it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    toggle();
    return;
  }
  SettingsRow::mouseReleaseEvent(event);
}

void SettingsToggle::toggle() {
  if (!onChanged_) return;
  // The change action may rebuild the section and delete this toggle, so switch_ is touched only
  // if this toggle still exists.
  QPointer<SettingsToggle> alive(this);
  onChanged_(!value_);
  // Undoes any flip the click made on the switch, leaving it on the value this toggle was built
  // with.
  if (alive) switch_->setChecked(value_);
}

}  // namespace quillet
