// SettingsLayout: the responsive frame of the settings screen.
//
// It is wide when the width it has is 600 logical pixels or more, else
// narrow. Wide: the navigation as a 172-pixel sidebar beside the content.
// Narrow: the navigation as a top bar above the content. The content is a
// vertically scrolling area holding a column at most 620 pixels wide,
// centred; when wide the column begins with the section's label as a
// heading (26 pixels, bold) and a 16-pixel gap.
//
// The scrolling area belongs to the selected section: a new section starts
// scrolled to its top, a new content of the same section keeps the position,
// and the keyboard focus on the control at the same place (FocusPlace). The
// scrolling areas are no stops of the Tab key: it goes from the back control
// through the tabs to the section's controls.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app/ui/settings/settings_navigation.h"
#include "app/ui/settings/settings_section.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillet {

class SettingsLayout : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 600;
  static constexpr int kSidebarWidth = 172;
  static constexpr int kMaxContentWidth = 620;

  SettingsLayout(SettingsSection selected, SettingsNavigation::SelectAction onSelect,
                 std::function<void()> onBack, QWidget* parent = nullptr);

  // Shows `content` (the layout takes it) as the given section's content.
  void setContent(SettingsSection section, QWidget* content);
  // Takes the texts of the catalogue around the widget again.
  void retranslate();

  bool isWide() const { return wide_; }
  SettingsNavigation* navigation() const { return navigation_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The section heading; hidden when narrow.
  QLabel* heading() const { return heading_; }
  QWidget* content() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeNavigation(bool wide);

  SettingsSection section_;
  SettingsNavigation::SelectAction onSelect_;
  std::function<void()> onBack_;
  bool wide_ = false;
  SettingsNavigation* navigation_ = nullptr;
  QScrollArea* scroll_;
  QWidget* column_;
  QVBoxLayout* columnLayout_;
  QLabel* heading_;
  QPointer<QWidget> content_;
};

}  // namespace quillet
