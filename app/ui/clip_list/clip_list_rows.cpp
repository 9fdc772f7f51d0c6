// The list area of the clip list screen and its rows, over the screen's
// state: the live list, the search text and the selected folder give the
// rows; hover, the done mark and the gestures go back to the state.
#include <QPointer>

#include "app/ui/clip_list/clip_filter.h"
#include "app/ui/clip_list/clip_list_area.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "app/ui/clip_list/clip_row_delegate.h"
#include "app/ui/clip_list/clip_tags.h"
#include "app/ui/clip_list/clip_thumbnails.h"
#include "core/errors.h"

namespace quillet {

QWidget* ClipListPageState::buildClipList(QWidget* parent) {
  auto* model = new ClipListModel();
  auto* delegate = static_cast<ClipRowDelegate*>(buildClipItem(nullptr));
  auto* area = new ClipListArea(model, parent, delegate);
  model->setParent(area);
  delegate->setParent(area);
  ClipListView* view = area->view();
  view->setThumbnailPainter(std::make_unique<ClipThumbnails>(thumbnailLoad(imageServices()), view));

  // The filter and the two row indexes, at every redraw of the screen.
  auto redraw = [this, area, model, view] {
    switch (liveClips.state()) {
      case StreamSnapshotBase::State::kNone:
        area->showNoList();
        break;
      case StreamSnapshotBase::State::kWaiting:
        area->showWaiting();
        break;
      case StreamSnapshotBase::State::kActive:
        if (liveClips.hasError()) {
          area->showError(describeError(liveClips.error()));
        } else {
          model->setFilter(searchText, selectedFolderId);
          if (model->rowCount() == 0 && !wholeListCame())
            area->showWaiting();
          else
            area->showValue();
        }
        break;
    }
    view->setHoveredIndex(hoveredIndex);
    view->setCopiedIndex(copiedIndex);
  };
  // A new value of the live list: a missing value is an empty list.
  auto takeList = [this, model, redraw] {
    model->setClips(liveClips.hasValue() ? liveClips.value() : ListedClips());
    redraw();
  };
  connect(&liveClips, &StreamSnapshotBase::changed, area, takeList);
  connect(this, &ClipListPageState::changed, area, redraw);
  takeList();

  auto clipAt = [model](int row) { return model->clipAt(row); };
  connect(view, &ClipListView::hoveredIndexChanged, this, [this](int index) {
    hoveredIndex = index;
    Q_EMIT changed();
  });
  connect(view, &ClipListView::doneMarkExpired, this, [this] {
    copiedIndex = -1;
    Q_EMIT changed();
  });
  connect(view, &ClipListView::rowTapped, this,
          [this, clipAt](int row) { handleClipTap(clipAt(row), row); });
  connect(view, &ClipListView::rowDoubleTapped, this,
          [this, clipAt](int row) { openClipDetail(clipAt(row)); });
  connect(view, &ClipListView::copyPressed, this,
          [this, clipAt](int row) { detach(copy(clipAt(row), row)); });
  connect(view, &ClipListView::linkPressed, this,
          [this](int, const QString& link) { detach(openUrl(link)); });
  connect(view, &ClipListView::thumbnailPressed, this,
          [this, clipAt](int row) { showImagePreview(clipAt(row)); });
  connect(view, &ClipListView::contextMenuRequested, this,
          [this, clipAt](const QPoint& position, int row) {
            showContextMenu(position, clipAt(row), row);
          });
  return area;
}

QAbstractItemDelegate* ClipListPageState::buildClipItem(QObject* parent) {
  return new ClipRowDelegate(parent);
}

bool ClipListPageState::matchesFilter(const Clip& clip) const {
  return ClipFilter::matches(clip, searchText, selectedFolderId);
}

QStringList ClipListPageState::parseTags(const std::optional<QString>& text) {
  return quillet::parseTags(text);
}

}  // namespace quillet
