/*
 * SettingsRow lays out an optional leading control or icon tile, a title-and-subtitle column that
 * takes the free width, and an optional trailing control. On every resize the trailing control is
 * capped at 56 % of the row's width. subtitleLabel makes a subtitle that either wraps or stays on
 * one line with an ellipsis.
 */
#include "app/ui/settings/settings_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {

// A label that keeps to one line and cuts its text with an ellipsis.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(const QString& text) : full_(text) {
    setText(text);
    // The Ignored horizontal policy keeps long text from widening the row; the label uses whatever
    // width the layout gives it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Elides the full text again on every resize, so widening the row brings back text that was
    // cut. The tooltip keeps the whole text.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

}  // namespace

QLabel* subtitleLabel(const QString& text, bool elide) {
  QLabel* label = elide ? new ElidedLabel(text) : new QLabel(text);
  if (!elide) label->setWordWrap(true);
  setTextStyle(label, Theme::of(label).settings.subtitle);
  return label;
}

SettingsRow::SettingsRow(SettingsRowParts parts, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(parts.title)),
      subtitle_(parts.subtitle),
      trailing_(parts.trailing) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(16, 12, 16, 12);
  line->setSpacing(12);

  // A custom leading control takes the place of the icon tile.
  if (parts.leading) {
    line->addWidget(parts.leading, 0, Qt::AlignVCenter);
  } else if (parts.icon) {
    line->addWidget(makeIconTile(*parts.icon, 34, 8, Theme::of(this).settings.tile, 18,
                                 Theme::of(this).settings.tileIcon),
                    0, Qt::AlignVCenter);
  }

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  setTextStyle(title_, Theme::of(this).settings.rowTitle);
  title_->setWordWrap(true);
  column->addWidget(title_);
  if (subtitle_) column->addWidget(subtitle_);
  // Stretch 1 makes the text column take all width the other controls leave.
  line->addLayout(column, 1);

  if (trailing_) line->addWidget(trailing_, 0, Qt::AlignVCenter);
}

void SettingsRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At a row width of 500 the trailing control may be at most 280 pixels wide.
  if (trailing_) trailing_->setMaximumWidth(int(width() * 0.56));
}

}  // namespace quillet
