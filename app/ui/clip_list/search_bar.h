// SearchBar: the top row of the clip list screen over its state.
//
// The row is 50 pixels high: the search field, bound to the state's
// searchController both ways, and the main-menu button with its menu
// (Setting, Clear, Quit). A choice of the menu goes to the state's
// onMenuAction() once the menu has closed. The clear-all dialog, which the
// state's clearAll() opens, is made here too.
#pragma once

#include <QWidget>

namespace quillet {

class ClipListPageState;

class SearchBar : public QWidget {
  Q_OBJECT

 public:
  // The row over `state`, which must outlive it.
  SearchBar(ClipListPageState& state, QWidget* parent);

  // The clear-all dialog over the state's page: Confirm clears the store,
  // Cancel leaves it; a tap beside the dialog does not close it.
  static void showClearAllDialog(ClipListPageState& state);
};

}  // namespace quillet
