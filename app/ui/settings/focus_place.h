// Where the keyboard focus is inside a tree of widgets, told by the names of
// the widgets on the way to it, so that the same place can be found in a tree
// built anew.
//
// The sections of the settings screen are built again at every change of the
// page state. A control that had the keyboard focus in the old tree (the
// switch the user just turned with Space) gets it back in the new one, at the
// same place, so that the next key goes on where the user was:
//
//   const FocusPlace place = FocusPlace::of(oldContent);
//   ... put newContent in ...
//   place.giveTo(newContent);
//
// A step of the place is a widget's object name, or its class name when it
// has none, with its rank among the siblings of that name.
#pragma once

#include <QStringList>

class QWidget;

namespace quillet {

class FocusPlace {
 public:
  // The place of the focus widget of `root`'s window inside `root` (empty
  // when the focus is outside it, or nowhere). The window need not be
  // active: its focus widget is the one that has the focus when it is.
  static FocusPlace of(const QWidget* root);

  bool isEmpty() const { return steps_.isEmpty(); }

  // Gives the focus to the widget at this place inside `root` when there is
  // one, shown and enabled, that takes the focus.
  void giveTo(QWidget* root) const;

 private:
  QStringList steps_;  // from the root's child down to the focused widget
};

}  // namespace quillet
