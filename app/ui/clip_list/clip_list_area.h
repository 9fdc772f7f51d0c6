// ClipListArea: the part of the clip list screen under the folder tabs, in
// one of its states:
//   - no live list attached: the text "No data", centred;
//   - attached, nothing delivered yet: a spinner, centred;
//   - the live list reported an error: "Error: <error>", centred, until it
//     delivers a value again;
//   - a value: the rows that pass the filter (ClipListView), or, when none
//     does, the illustration "images/ic_no_data.svg", 120 pixels high, centred,
//     with the accessible name "No data".
// The rows come from the model the area is given; the area switches between
// the list and the illustration whenever the model's row count crosses zero.
#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace quillet {

class ClipListModel;
class ClipRowDelegate;
class ClipListView;
class Spinner;

class ClipListArea : public QWidget {
  Q_OBJECT

 public:
  enum class State { kNoList, kWaiting, kError, kValue };

  // The rows are drawn through `delegate` (the view's own when none).
  explicit ClipListArea(ClipListModel* model, QWidget* parent = nullptr,
                        ClipRowDelegate* delegate = nullptr);

  void showNoList();
  void showWaiting();
  void showError(const QString& error);
  // The model's rows (or the illustration when it has none).
  void showValue();

  State state() const { return state_; }
  ClipListModel* model() const { return model_; }
  ClipListView* view() const { return view_; }
  // The widget shown now.
  QWidget* currentWidget() const;
  QWidget* illustration() const { return illustration_; }
  QLabel* message() const { return message_; }

 private:
  void refresh();

  ClipListModel* model_;
  QStackedLayout* stack_;
  QLabel* message_;
  QWidget* spinnerPage_;
  QWidget* illustration_;
  QWidget* illustrationPage_;
  ClipListView* view_;
  State state_ = State::kNoList;
  QString error_;
};

}  // namespace quillet
