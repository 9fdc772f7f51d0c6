// SettingsToggle: a SettingsRow whose trailing control is a switch showing a
// value. The whole row is one tap target: a tap anywhere on it, or on the
// switch itself, calls the change action with the negated value. Without a
// change action neither reacts and the switch is drawn disabled. The value
// shown is always the one given: the section rebuilds the toggle with the
// new value once its state has changed.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/ui/settings/settings_row.h"

namespace quillet {

class Switch;

class SettingsToggle : public SettingsRow {
  Q_OBJECT

 public:
  using ChangeAction = std::function<void(bool)>;

  SettingsToggle(const QString& title, const QString& icon, bool value, ChangeAction onChanged,
                 std::optional<QString> subtitle = std::nullopt, QWidget* parent = nullptr);

  Switch* toggleSwitch() const { return switch_; }
  bool value() const { return value_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void toggle();

  Switch* switch_;
  bool value_;
  ChangeAction onChanged_;
};

}  // namespace quillet
