// SettingsTab: one section in the settings navigation.
//
// Wide (sidebar): icon (18 pixels), 10 pixels, label (13 pixels) side by
// side, at least 42 pixels high. Narrow (segmented strip): icon above label
// (12 pixels), at least 48 pixels high. The label keeps to one line, cut with
// an ellipsis. The selected tab has a light-grey fill, a black icon and a
// bold label; the others no fill, a grey icon and a medium label; hover and
// keyboard focus tint the tab, and the focus adds the focus mark; the fill
// changes over 200 ms. It takes the focus from the keyboard only (a click
// selects, it leaves the focus where it was). For accessibility it is a
// checkable button whose checked state is "selected".
#pragma once

#include <QAbstractButton>

#include "app/ui/settings/settings_section.h"
#include "app/ui/support/theme.h"

class QVariantAnimation;

namespace quillet {

class SettingsTab : public QAbstractButton {
  Q_OBJECT

 public:
  SettingsTab(SettingsSection section, bool selected, bool wide, QWidget* parent = nullptr);

  SettingsSection section() const { return section_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // The label as it is drawn (after the catalogue changed, setText()).
  void setLabel(const QString& label);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont labelFont() const;
  // The theme's style of the label, by width and selection.
  const SettingsText& labelStyle() const;

  SettingsSection section_;
  bool selected_;
  bool wide_;
  qreal fill_;  // 0 none, 1 the selected fill
  QVariantAnimation* fillAnimation_;
};

}  // namespace quillet
