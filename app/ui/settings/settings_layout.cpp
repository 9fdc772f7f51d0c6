#include "app/ui/settings/settings_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "app/ui/settings/focus_place.h"
#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {

SettingsLayout::SettingsLayout(SettingsSection selected, SettingsNavigation::SelectAction onSelect,
                               std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      section_(selected),
      onSelect_(std::move(onSelect)),
      onBack_(std::move(onBack)),
      scroll_(new QScrollArea(this)),
      column_(new QWidget),
      columnLayout_(new QVBoxLayout(column_)),
      heading_(new QLabel(column_)) {
  setObjectName(QStringLiteral("settingsLayout"));
  scroll_->setObjectName(QStringLiteral("settingsContent"));
  // Not a stop of the Tab key: it would hold the focus where nothing shows
  // it. Tab scrolls it to the control it moves to.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);

  // The column, at most 620 wide, centred in the scrolling area.
  auto* centre = new QWidget;
  auto* centreLayout = new QHBoxLayout(centre);
  centreLayout->setContentsMargins(16, 16, 16, 24);
  column_->setMaximumWidth(kMaxContentWidth);
  column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The column takes the width first, up to its maximum; the two stretches
  // share what is left, which centres it.
  centreLayout->setSpacing(0);
  centreLayout->addStretch(1);
  centreLayout->addWidget(column_, 1000);
  centreLayout->addStretch(1);
  columnLayout_->setContentsMargins(0, 0, 0, 0);
  columnLayout_->setSpacing(0);
  heading_->setObjectName(QStringLiteral("settingsHeading"));
  heading_->setAccessibleDescription(QStringLiteral("heading"));
  setTextStyle(heading_, Theme::of(this).settings.heading);
  columnLayout_->addWidget(heading_);
  columnLayout_->addSpacing(16);
  columnLayout_->addStretch(1);
  scroll_->setWidget(centre);

  placeNavigation(width() >= kWideFrom);
}

void SettingsLayout::placeNavigation(bool wide) {
  if (navigation_ && wide == wide_) return;
  wide_ = wide;
  delete navigation_;
  delete layout();
  navigation_ = new SettingsNavigation(wide, section_, onSelect_, onBack_, this);
  QBoxLayout* frame = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                           : static_cast<QBoxLayout*>(new QVBoxLayout(this));
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  if (wide) navigation_->setFixedWidth(kSidebarWidth);
  frame->addWidget(navigation_);
  frame->addWidget(scroll_, 1);
  heading_->setVisible(wide);
  // The heading's gap goes with it.
  columnLayout_->itemAt(1)->spacerItem()->changeSize(0, wide ? 16 : 0);
  columnLayout_->invalidate();
  retranslate();
}

void SettingsLayout::setContent(SettingsSection section, QWidget* content) {
  const bool sameSection = section == section_;
  const int position = scroll_->verticalScrollBar()->value();
  section_ = section;
  navigation_->setSelected(section);
  QPointer<QWidget> old = content_;
  content_ = content;
  columnLayout_->insertWidget(2, content);
  // At once, not in a later turn: the section is never drawn empty.
  content->show();
  if (old) {
    // A new content of the same section keeps the keyboard focus where it
    // was (the switch just turned with Space), given before the old one
    // goes so that the focus never passes elsewhere on its way.
    if (sameSection) FocusPlace::of(old).giveTo(content);
    // The old content may be the sender of the change being handled.
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  retranslate();
  if (sameSection) {
    column_->adjustSize();
    scroll_->widget()->adjustSize();
    scroll_->verticalScrollBar()->setValue(position);
  } else {
    scroll_->verticalScrollBar()->setValue(0);
  }
}

void SettingsLayout::retranslate() {
  heading_->setText(settingsSectionLabel(UiScope::localizationsOf(this), section_));
  navigation_->retranslate();
}

void SettingsLayout::resizeEvent(QResizeEvent* event) {
  placeNavigation(event->size().width() >= kWideFrom);
  QWidget::resizeEvent(event);
}

}  // namespace quillet
