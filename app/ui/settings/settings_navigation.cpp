/*
 * SettingsNavigation builds one of two fixed arrangements, chosen by `wide` at construction: a
 * scrolling sidebar or a toolbar over a tinted strip. makeTabs creates one tab per section and
 * keeps each in tabs_. setSelected and retranslate later walk that list. Clicking a tab only calls
 * onSelect with its section; this class changes the highlighted tab only through setSelected. The
 * back control exists only when an onBack action is given. paintEvent draws the divider on the
 * edge that the outer layout margin leaves free.
 */
#include "app/ui/settings/settings_navigation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/rounded_fill.h"
#include "app/ui/settings/settings_tab.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {

namespace {

// The standard back-button tooltip, in the language of Qt's own catalogue.
QString backTooltip() {
  // Uses the "QFileDialog" context, so the text comes from Qt's own translation catalogue when one
  // is loaded. Otherwise "Back" is returned unchanged.
  return QCoreApplication::translate("QFileDialog", "Back");
}

// An auto-raised tool button with its icon laid out in the middle. The focus mark is painted over
// the standard tool-button drawing.
class BackButton : public QToolButton {
 public:
  explicit BackButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("settingsBack"));
    setFixedSize(40, 40);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking the button does not move the keyboard focus onto it.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(backTooltip());
    setAccessibleName(backTooltip());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new DoDovuView(Icon::outline(QStringLiteral("arrowLeft")), 18,
                                Theme::of(this).settings.ink, this);
    // Lets clicks on the icon fall through to the button underneath.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
  }
};

}  // namespace

SettingsNavigation::SettingsNavigation(bool wide, SettingsSection selected, SelectAction onSelect,
                                       std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), wide_(wide), title_(new QLabel) {
  setObjectName(wide ? QStringLiteral("settingsSidebar") : QStringLiteral("settingsTopBar"));
  title_->setObjectName(QStringLiteral("settingsTitle"));
  title_->setAccessibleDescription(QStringLiteral("heading"));
  const SettingsTheme& look = Theme::of(this).settings;
  setTextStyle(title_, wide ? look.sidebarTitle : look.topBarTitle);
  if (onBack) {
    back_ = new BackButton(this);
    // Connected with the navigation as context, so the connection ends when the navigation is
    // destroyed.
    connect(back_, &QAbstractButton::clicked, this, std::move(onBack));
  }

  auto* outer = new QVBoxLayout(this);
  // The divider's pixel on the trailing edge, or at the bottom, stays free.
  outer->setContentsMargins(0, 0, wide ? 1 : 0, wide ? 0 : 1);
  outer->setSpacing(0);
  if (wide) {
    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to the tabs inside
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    if (back_) line->addWidget(back_);
    line->addWidget(title_, 1);
    column->addLayout(line);
    column->addWidget(makeTabs(selected, onSelect));
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
  } else {
    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(44);
    auto* grid = new QGridLayout(toolbar);
    grid->setContentsMargins(4, 0, 4, 0);
    title_->setAlignment(Qt::AlignCenter);
    // The title and the back button share grid cell (0, 0). The title stays centred across the
    // whole toolbar whether or not the back button overlays its left side.
    grid->addWidget(title_, 0, 0, Qt::AlignCenter);
    if (back_) grid->addWidget(back_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    outer->addWidget(toolbar);
    outer->addSpacing(4);
    // The rounded tinted band behind the tabs.
    strip_ = new RoundedFill(Theme::of(this).settings.strip, 10, this);
    auto* stripLayout = new QHBoxLayout(strip_);
    stripLayout->setContentsMargins(4, 4, 4, 4);
    stripLayout->addWidget(makeTabs(selected, onSelect));
    auto* stripBox = new QHBoxLayout;
    stripBox->setContentsMargins(12, 0, 12, 8);
    stripBox->addWidget(strip_);
    outer->addLayout(stripBox);
  }
  retranslate();
}

QWidget* SettingsNavigation::makeTabs(SettingsSection selected, const SelectAction& onSelect) {
  auto* box = new QWidget;
  // Tabs are stacked in the sidebar and placed side by side in the strip.
  QBoxLayout* layout = wide_ ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(box));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (SettingsSection section : kSettingsSections) {
    auto* tab = new SettingsTab(section, section == selected, wide_, box);
    // The lambda copies onSelect and section. The connection therefore outlives the reference
    // parameter and the loop variable.
    connect(tab, &QAbstractButton::clicked, this, [onSelect, section] { onSelect(section); });
    // Stretch 1 gives the narrow strip's tabs equal widths; the sidebar's tabs take no stretch.
    layout->addWidget(tab, wide_ ? 0 : 1);
    tabs_.push_back(tab);
  }
  return box;
}

void SettingsNavigation::setSelected(SettingsSection section) {
  // Marks the tab whose section matches and clears every other one.
  for (SettingsTab* tab : tabs_) tab->setSelected(tab->section() == section);
}

// Sets the title, every tab label and the back tooltip again from the current catalogue. The
// constructor ends with this call, so the texts are also set the first time.
void SettingsNavigation::retranslate() {
  const AppLocalizations& t = UiScope::localizationsOf(this);
  title_->setText(t.settingsTitle());
  for (SettingsTab* tab : tabs_) tab->setLabel(settingsSectionLabel(t, tab->section()));
  if (back_) {
    back_->setToolTip(backTooltip());
    back_->setAccessibleName(backTooltip());
  }
}

void SettingsNavigation::paintEvent(QPaintEvent*) {
  // The one-pixel divider on the sidebar's trailing edge, or under the top bar.
  QPainter painter(this);
  const QColor divider = Theme::of(this).divider;
  // This pixel is the one the outer layout margin leaves empty: the right column when wide, the
  // bottom row when narrow.
  if (wide_)
    painter.fillRect(QRect(width() - 1, 0, 1, height()), divider);
  else
    painter.fillRect(QRect(0, height() - 1, width(), 1), divider);
}

}  // namespace quillet
