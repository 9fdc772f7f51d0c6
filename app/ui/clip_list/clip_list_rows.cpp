/*
 * Builds the clip list area over the page state and keeps the two in step. takeList() copies the
 * state's live list into the model and always ends in redraw(). The state's changed signal also
 * triggers redraw(). The view's signals write the hovered and copied indexes back into the state,
 * or call its actions with the clip of the reported row.
 */
#include "app/ui/clip_list/clip_list_rows.h"

#include <utility>

#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "app/ui/clip_list/clip_row_delegate.h"
#include "app/ui/clip_list/clip_thumbnails.h"
#include "core/errors.h"

namespace quillet {

ClipListRows::ClipListRows(ClipListPageState& state, ImageLoad thumbnails, QWidget* parent)
    : ClipListArea(new ClipListModel(), parent,
                   static_cast<ClipRowDelegate*>(state.buildClipItem(nullptr))),
      state_(state) {
  // The model and the delegate were made without a parent in the initializer list; reparenting
  // ties their lifetime to this area.
  model()->setParent(this);
  view()->delegate()->setParent(this);
  ClipListView* view = this->view();
  view->setThumbnailPainter(std::make_unique<ClipThumbnails>(std::move(thumbnails), view));

  connect(&state_.liveClips, &StreamSnapshotBase::changed, this, &ClipListRows::takeList);
  connect(&state_, &ClipListPageState::changed, this, &ClipListRows::redraw);
  // Loads the snapshot the state already holds, because the connection above fires only on later
  // changes.
  takeList();

  ClipListPageState* target = &state_;
  ClipListModel* model = this->model();
  auto clipAt = [model](int row) { return model->clipAt(row); };
  // The QPointer makes this answer -1 once the model has been destroyed, since the state keeps the
  // lambda.
  target->shownRowOf = [model = QPointer<ClipListModel>(model)](const Clip& clip) {
    return model ? model->rowOfClip(clip) : -1;
  };
  connect(view, &ClipListView::hoveredIndexChanged, target, [target](int index) {
    target->hoveredIndex = index;
    Q_EMIT target->changed();
  });
  connect(view, &ClipListView::indexesMoved, target, [target](int hovered, int copied) {
    // Both before the redraw, which gives the view the state's indexes.
    const bool hoverMoved = std::exchange(target->hoveredIndex, hovered) != hovered;
    const bool copyMoved = std::exchange(target->copiedIndex, copied) != copied;
    // A single changed signal covers both indexes, and none is sent when neither moved.
    if (hoverMoved || copyMoved) Q_EMIT target->changed();
  });
  connect(view, &ClipListView::doneMarkExpired, target, [target] {
    target->copiedIndex = -1;
    Q_EMIT target->changed();
  });
  connect(view, &ClipListView::rowTapped, target,
          [target, clipAt](int row) { target->handleClipTap(clipAt(row), row); });
  connect(view, &ClipListView::rowDoubleTapped, target,
          [target, clipAt](int row) { target->openClipDetail(clipAt(row)); });
  connect(view, &ClipListView::copyPressed, target,
          [target, clipAt](int row) { detach(target->copy(clipAt(row), row)); });
  connect(view, &ClipListView::linkPressed, target,
          [target](int, const QString& link) { detach(target->openUrl(link)); });
  connect(view, &ClipListView::thumbnailPressed, target,
          [target, clipAt](int row) { target->showImagePreview(clipAt(row)); });
  connect(view, &ClipListView::contextMenuRequested, target,
          [target, clipAt](const QPoint& position, int row) {
            target->showContextMenu(position, clipAt(row), row);
          });
}

void ClipListRows::redraw() {
  const StreamSnapshot<ListedClips>& clips = state_.liveClips;
  switch (clips.state()) {
    case StreamSnapshotBase::State::kNone:
      showNoList();
      break;
    case StreamSnapshotBase::State::kWaiting:
      showWaiting();
      break;
    case StreamSnapshotBase::State::kActive:
      if (clips.hasError()) {
        showError(describeError(clips.error()));
      } else {
        model()->setFilter(state_.searchText, state_.selectedFolderId);
        // Example: a search run while only the first rows have arrived matches 0 rows.
        // wholeListCame() is false, so the spinner shows. Once the whole history is in, the same
        // empty result shows the value instead.
        if (model()->rowCount() == 0 && !state_.wholeListCame())
          showWaiting();
        else
          showValue();
      }
      break;
  }
  // The view's setters return early on an unchanged index, so a redraw with no change to the
  // indexes repaints nothing for them.
  view()->setHoveredIndex(state_.hoveredIndex);
  view()->setCopiedIndex(state_.copiedIndex);
}

void ClipListRows::takeList() {
  // A snapshot with no value (none, waiting or an error) clears the model to an empty list.
  model()->setClips(state_.liveClips.hasValue() ? state_.liveClips.value() : ListedClips());
  redraw();
}

}  // namespace quillet
