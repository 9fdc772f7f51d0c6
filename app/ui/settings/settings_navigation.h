// SettingsNavigation: the list of sections and the back control.
//
// Wide (a sidebar): a line with the back control, if any, and the title
// "Settings" (15 pixels, semi-bold) filling the rest; below it the four tabs
// stacked in section order, each the sidebar's full width, 4 pixels apart;
// the sidebar scrolls when it is too short.
// Narrow (a top bar): a 44-pixel toolbar with the back control, if any, at
// the leading side and the title (17 pixels) centred; 4 pixels below it a
// segmented strip, a rounded tinted band holding the four tabs side by side
// in equal widths, 4 pixels apart.
// The back control is a 40 x 40 icon button ("arrowLeft", 18 pixels) with
// the toolkit's localised "Back" tooltip.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/ui/settings/settings_section.h"

class QAbstractButton;
class QLabel;

namespace quillet {

class SettingsTab;

class SettingsNavigation : public QWidget {
  Q_OBJECT

 public:
  using SelectAction = std::function<void(SettingsSection)>;

  SettingsNavigation(bool wide, SettingsSection selected, SelectAction onSelect,
                     std::function<void()> onBack, QWidget* parent = nullptr);

  bool isWide() const { return wide_; }
  void setSelected(SettingsSection section);
  // Takes the texts of the catalogue around the widget again.
  void retranslate();

  QAbstractButton* backButton() const { return back_; }
  QLabel* titleLabel() const { return title_; }
  const std::vector<SettingsTab*>& tabs() const { return tabs_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeTabs(SettingsSection selected, const SelectAction& onSelect);

  bool wide_;
  QAbstractButton* back_ = nullptr;
  QLabel* title_;
  QWidget* strip_ = nullptr;
  std::vector<SettingsTab*> tabs_;
};

}  // namespace quillet
