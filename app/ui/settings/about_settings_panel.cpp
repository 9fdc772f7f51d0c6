/*
 * Builds the About card as a SettingsCard. Its first row is a centred block with the icon, the
 * product name and the version line, followed by a divider; its second is the Website row with a
 * tinted open button. AppIcon and OpenButton are local widgets that paint themselves. The only
 * outward action is the button's clicked() signal, which runs the caller's callback. The panel
 * keeps the version label, the address label and the button for its accessors.
 */
#include "app/ui/settings/about_settings_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/rounded_fill.h"
#include "app/ui/settings/settings_card.h"
#include "app/ui/settings/settings_row.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/focus_mark.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {

// The product's icon, scaled to fit 72 x 72.
class AppIcon : public QWidget {
 public:
  explicit AppIcon(QWidget* parent = nullptr)
      : QWidget(parent), renderer_(QStringLiteral(":/images/app_icon.svg"), this) {
    setObjectName(QStringLiteral("appIcon"));
    setFixedSize(72, 72);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The SVG's own size is fitted into 72 x 72 with its aspect ratio kept. For example, a 100 x
    // 50 drawing becomes 72 x 36 and is drawn at y = (72 - 36) / 2 = 18.
    const QSizeF size = QSizeF(renderer_.defaultSize()).scaled(QSizeF(72, 72), Qt::KeepAspectRatio);
    renderer_.render(&painter, QRectF((72 - size.width()) / 2, (72 - size.height()) / 2,
                                      size.width(), size.height()));
  }

 private:
  QSvgRenderer renderer_;
};

class OpenButton : public QToolButton {
 public:
  explicit OpenButton(QWidget* parent = nullptr) : QToolButton(parent) {
    setObjectName(QStringLiteral("openWebsiteButton"));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // WA_Hover makes entering and leaving the button repaint it, so paintEvent can switch to the
    // hover shade.
    setAttribute(Qt::WA_Hover);
    // Focus comes from Tab only, not from a click.
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new DoDovuView(Icon::outline(QStringLiteral("arrowUpRight")), 18,
                                Theme::of(this).settings.ink, this);
    // Presses over the arrow icon pass through to the button under it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = Theme::of(this).settings.tintedButton;
    // A pressed button takes the stronger darkening (factor 112) ahead of hover or focus (factor
    // 105); otherwise the tint is drawn as it is.
    if (isDown())
      fill = fill.darker(112);
    else if (underMouse() || hasFocus())
      fill = fill.darker(105);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    // The focus mark is inset one pixel, with radius 9 against the fill's 10, so that it follows
    // the rounded corner inside the button.
    paintFocusMark(painter, this, QRectF(rect()).adjusted(1, 1, -1, -1), 9);
  }
};

// Returns a label without a parent; adding it to a layout gives it one.
QLabel* centredLabel(const QString& text, const SettingsText& style) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  setTextStyle(label, style);
  return label;
}

}  // namespace

AboutSettingsPanel::AboutSettingsPanel(const AppLocalizations& t, const QString& versionText,
                                       const QString& websiteUrl,
                                       std::function<void()> onOpenWebsite, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("aboutCard"));
  const SettingsTheme& look = Theme::of(this).settings;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new SettingsCard(this);
  outer->addWidget(card);

  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(16, 24, 16, 20);
  column->setSpacing(4);
  column->addWidget(new AppIcon, 0, Qt::AlignHCenter);
  auto* name = centredLabel(QStringLiteral("Quillet"), look.productName);
  name->setObjectName(QStringLiteral("productName"));
  column->addWidget(name);
  // The version text is wrapped by the localized versionLabel() rather than shown as it is.
  version_ = centredLabel(t.versionLabel(versionText), look.subtitle);
  version_->setObjectName(QStringLiteral("versionLabel"));
  column->addWidget(version_);
  card->addRow(block);
  card->addDivider();

  website_ = subtitleLabel(websiteUrl);
  website_->setObjectName(QStringLiteral("websiteAddress"));
  // The address can be selected with the mouse only; it is not a link, and opening it is the
  // button's job.
  website_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  open_ = new OpenButton;
  open_->setToolTip(t.openWebsiteTooltip());
  open_->setAccessibleName(t.openWebsiteTooltip());
  // The panel is the context of the connection, so the callback is disconnected when the panel is
  // destroyed.
  connect(open_, &QAbstractButton::clicked, this, std::move(onOpenWebsite));
  card->addRow(new SettingsRow({.title = t.website(),
                                .icon = QStringLiteral("globe"),
                                .subtitle = website_,
                                .trailing = open_}));
}

}  // namespace quillet
