// FolderTab: one folder's tab in the folder tab strip.
//
// The folder's name on one line at 13 pixels in a pill with fully rounded
// ends, and 8 pixels of space after it. The selected tab is a dark filled
// pill with white text, the others are outlined in grey with dark grey text.
// A tap (released before the press-and-hold interval) emits tapped(); holding
// the press emits longPressed() and no tap.
#pragma once

#include <QAbstractButton>
#include <QTimer>

#include "app/model/folder.h"

namespace quillet {

class FolderTab : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;
  static constexpr int kTrailingSpace = 8;

  FolderTab(Folder folder, bool selected, QWidget* parent = nullptr);

  const Folder& folder() const { return folder_; }
  bool isSelected() const { return selected_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  void tapped();
  void longPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont tabFont() const;

  Folder folder_;
  bool selected_;
  QTimer holdTimer_;
  bool held_ = false;
};

}  // namespace quillet
