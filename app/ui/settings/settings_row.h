// SettingsRow: one line of a settings card, from leading to trailing, padded
// 16 pixels horizontally and 12 vertically:
//   - the custom leading control, else a 34 x 34 rounded light-grey tile with
//     the icon (18 pixels, grey), else nothing; then a 12-pixel gap;
//   - a column filling the free width: the title (14 pixels, semi-bold, dark)
//     and, 3 pixels below it, the subtitle (13-pixel grey text unless the
//     subtitle control sets its own style);
//   - a 12-pixel gap and the trailing control, never wider than 56 % of the
//     row's width.
// Stateless: a section makes a new row at every rebuild.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

namespace quillet {

struct SettingsRowParts {
  QString title;
  std::optional<QString> icon;  // an outline icon of the icon set
  QWidget* leading = nullptr;   // used instead of the icon tile
  QWidget* subtitle = nullptr;  // see subtitleLabel()
  QWidget* trailing = nullptr;
};

class SettingsRow : public QWidget {
  Q_OBJECT

 public:
  // The row takes the controls of `parts`.
  explicit SettingsRow(SettingsRowParts parts, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QWidget* subtitle() const { return subtitle_; }
  QWidget* trailing() const { return trailing_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* title_;
  QWidget* subtitle_;
  QWidget* trailing_;
};

// A subtitle of plain text in the row's grey 13-pixel style; `elide` keeps it
// on one line cut with an ellipsis, otherwise it wraps.
QLabel* subtitleLabel(const QString& text, bool elide = false);

}  // namespace quillet
