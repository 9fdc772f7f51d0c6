/*
 * Builds a dialog card as one vertical column inside the ModalDialog frame. The column holds a
 * hidden title label at index 0, an optional body inserted at index 1, and the button row, which
 * stays the column's last item. setTitle shows the title only for non-empty text, setBody swaps
 * the body in place, and addAction creates buttons parented to the content and routes each click
 * to its handler.
 */
#include "app/ui/support/alert_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/support/text_button.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/trailing_row_layout.h"

namespace quillet {

namespace {

constexpr int kTitlePixelSize = 22;
constexpr int kTitleGap = 16;
constexpr int kActionsGap = 24;
constexpr int kActionSpacing = 8;

}  // namespace

AlertDialog::AlertDialog(QWidget* anchor) : ModalDialog(anchor) {
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  // Zero margins and spacing leave only two gaps: the title's bottom margin and the spacing
  // inserted above the buttons.
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  const Theme& theme = Theme::of(parentWidget());
  title_ = new QLabel(content);
  title_->setWordWrap(true);
  title_->setFont(theme.font(parentWidget()->font(), kTitlePixelSize));
  title_->hide();
  column_->addWidget(title_);

  // TrailingRowLayout::Overflow::stack is what stacks the buttons when the row does not fit the
  // card.
  actions_ = new TrailingRowLayout(nullptr, kActionSpacing, TrailingRowLayout::Overflow::stack);
  column_->addLayout(actions_);
  setContent(content);
}

void AlertDialog::setTitle(const QString& title) {
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
}

void AlertDialog::setMessage(const QString& message) {
  auto* label = new QLabel(message);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setBody(label);
}

void AlertDialog::setBody(QWidget* body) {
  // Deleting the earlier body also takes it out of the column, so the new body lands at index 1,
  // right after the title and before the button row.
  delete body_;
  body_ = body;
  column_->insertWidget(1, body);
  // The gaps: below the title, and above the buttons.
  title_->setContentsMargins(0, 0, 0, kTitleGap);
}

TextButton* AlertDialog::addAction(const QString& label, const QColor& colour,
                                   std::function<void()> onPressed) {
  return addButton(new TextButton(label, colour, content()), std::move(onPressed));
}

TextButton* AlertDialog::addAction(const QString& label, std::function<void()> onPressed) {
  return addButton(new TextButton(label, content()), std::move(onPressed));
}

TextButton* AlertDialog::addButton(TextButton* button, std::function<void()> onPressed) {
  // Checked by count, so the gap is inserted once, at the row's current index, directly above it.
  if (actions_->count() == 0) {
    // The first button: the row gets its gap above.
    column_->insertSpacing(column_->indexOf(actions_), kActionsGap);
  }
  // An empty handler still lets the button emit clicked; the lambda then does nothing.
  connect(button, &TextButton::clicked, this, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  actions_->addWidget(button);
  return button;
}

}  // namespace quillet
