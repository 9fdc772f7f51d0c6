/*
 * Stacks four pages (a message label, a centred spinner, a centred illustration and the clip view)
 * and shows the one chosen by state_ and the model's row count. The show methods set state_ and
 * call refresh(). Model resets, row insertions and row removals also call refresh(), so the
 * illustration and the list swap as rows come and go.
 */
#include "app/ui/clip_list/clip_list_area.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "app/ui/support/spinner.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {
namespace {

constexpr int kIllustrationHeight = 120;

// The empty-list picture, 120 pixels high and as wide as its aspect ratio
// makes it.
class Illustration : public QWidget {
 public:
  explicit Illustration(QWidget* parent)
      : QWidget(parent), renderer_(QStringLiteral(":/images/ic_no_data.svg"), this) {
    const QSizeF natural = renderer_.defaultSize();
    // Keeps the SVG's aspect ratio at 120 pixels high; a 200×100 default size gives 240. With no
    // valid height it falls back to a 120-pixel square.
    const int width = natural.height() > 0
                          ? qRound(natural.width() * kIllustrationHeight / natural.height())
                          : kIllustrationHeight;
    setFixedSize(width, kIllustrationHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Fills the widget's rect, which the fixed size already shapes to the picture.
    renderer_.render(&painter, rect());
  }

 private:
  QSvgRenderer renderer_;
};

// A page that holds one widget in its centre.
QWidget* centred(QWidget* child, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child, 0, Qt::AlignCenter);
  return page;
}

}  // namespace

ClipListArea::ClipListArea(ClipListModel* model, QWidget* parent, ClipRowDelegate* delegate)
    : QWidget(parent), model_(model), stack_(new QStackedLayout(this)) {
  message_ = new QLabel(this);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  stack_->addWidget(message_);
  spinnerPage_ = centred(new Spinner(), this);
  stack_->addWidget(spinnerPage_);
  // Created without a parent; adding it to the centring page's layout reparents it.
  illustration_ = new Illustration(nullptr);
  illustrationPage_ = centred(illustration_, this);
  stack_->addWidget(illustrationPage_);
  view_ = new ClipListView(model_, this, delegate);
  stack_->addWidget(view_);
  connect(model_, &QAbstractItemModel::modelReset, this, &ClipListArea::refresh);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &ClipListArea::refresh);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &ClipListArea::refresh);
  UiScope::follow(this, [this] { refresh(); });
}

void ClipListArea::showNoList() {
  state_ = State::kNoList;
  refresh();
}

void ClipListArea::showWaiting() {
  state_ = State::kWaiting;
  refresh();
}

void ClipListArea::showError(const QString& error) {
  state_ = State::kError;
  error_ = error;
  refresh();
}

void ClipListArea::showValue() {
  state_ = State::kValue;
  refresh();
}

QWidget* ClipListArea::currentWidget() const {
  return stack_->currentWidget();
}

void ClipListArea::refresh() {
  const AppLocalizations& texts = UiScope::localizationsOf(this);
  // Set on every refresh, whatever the state, so the name is current whenever the illustration is
  // shown.
  illustration_->setAccessibleName(texts.noData());
  switch (state_) {
    case State::kNoList:
      message_->setText(texts.noData());
      stack_->setCurrentWidget(message_);
      break;
    case State::kWaiting:
      stack_->setCurrentWidget(spinnerPage_);
      break;
    case State::kError:
      // The no-list and error states share one label and differ only in its text.
      message_->setText(texts.listError(error_));
      stack_->setCurrentWidget(message_);
      break;
    case State::kValue:
      // Decided from the row count at each refresh; the connected model signals keep the choice
      // current as the count crosses zero.
      stack_->setCurrentWidget(model_->rowCount() == 0 ? illustrationPage_ : view_);
      break;
  }
}

}  // namespace quillet
