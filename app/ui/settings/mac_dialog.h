// The styled parts of the account dialogs: the frame, the heading with its
// icon tile, and the filled buttons of four kinds.
#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

#include "app/ui/settings/label_button.h"
#include "app/ui/support/modal_dialog.h"
#include "app/ui/support/theme.h"

class QLabel;

namespace quillet {

enum class MacDialogButtonKind { neutral, primary, destructiveSecondary, destructivePrimary };

// The colours of a kind, from the theme's settings roles.
const DialogButtonColours& macDialogButtonColours(const Theme& theme, MacDialogButtonKind kind);

// A filled button with the kind's colours and a 0.5-pixel border, corners of
// radius 7, at least 74 x 40, padded 13 x 10, the label at 13 pixels in
// medium weight. While pressed, black at 9 % is blended over its background.
class MacDialogButton : public LabelButton {
  Q_OBJECT

 public:
  MacDialogButton(const QString& label, std::function<void()> onPressed, MacDialogButtonKind kind,
                  QWidget* parent = nullptr);

  MacDialogButtonKind kind() const { return kind_; }
  // The background drawn now (pressed or not).
  QColor currentBackground() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MacDialogButtonKind kind_;
};

// A row aligned to the top: a 48 x 48 tile (radius 12) in the tile colour
// with the icon (27 pixels) in the icon colour; 16 pixels; then the title
// (17 pixels, semi-bold, near-black), 6 pixels, and the message (13 pixels,
// grey).
class MacDialogHeading : public QWidget {
  Q_OBJECT

 public:
  MacDialogHeading(const QString& icon, const QString& title, const QString& message,
                   const QColor& iconColour, const QColor& tileColour, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }

 private:
  QLabel* title_;
  QLabel* message_;
};

// MacDialogFrame: a modal dialog card on near-white (FBFBFC), radius 12, a
// 0.5-pixel grey border, a raised shadow (elevation 18, black at 24 %), at
// least 32 pixels from the window's edges, its content at most 410 wide and
// padded 24 at the sides, 22 at the top and 20 at the bottom.
class MacDialogFrame : public ModalDialog {
  Q_OBJECT

 public:
  explicit MacDialogFrame(QWidget* anchor);

  // The column of content: the heading, a 24-pixel gap, then the buttons in
  // a trailing wrapping row, 8 pixels apart.
  void setColumn(MacDialogHeading* heading, const std::vector<MacDialogButton*>& buttons);

  const std::vector<MacDialogButton*>& buttons() const { return buttons_; }
  MacDialogHeading* heading() const { return heading_; }

 private:
  MacDialogHeading* heading_ = nullptr;
  std::vector<MacDialogButton*> buttons_;
};

}  // namespace quillet
