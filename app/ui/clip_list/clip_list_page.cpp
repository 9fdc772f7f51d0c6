/*
 * Builds the pop-up's main screen: it makes the state as a child object, gives it the edit-page
 * factory and this page as its anchor, starts it, then stacks the search bar, folder tabs and list
 * with dividers between them.
 */
#include "app/ui/clip_list/clip_list_page.h"

#include <QVBoxLayout>

#include "app/ui/clip_edit/clip_page.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/support/divider.h"

namespace quillet {

ClipListPage::ClipListPage(std::shared_ptr<AppServices> services, QWidget* parent)
    : QWidget(parent), state_(new ClipListPageState(services, this)) {
  setObjectName(QStringLiteral("clipListPage"));
  // The factory captures only the database handle, not the services or this page.
  state_->clipPageFactory = [database = services->database](Clip clip) -> QWidget* {
    return new ClipPage(database, std::move(clip));
  };
  state_->setPage(this);
  // The state is started before any part is built, so each build reads stores and a live list
  // already attached.
  state_->initState();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(state_->buildSearchBar(this));
  column->addWidget(new Divider(this));
  column->addWidget(state_->buildFolderTabs(this));
  column->addWidget(new Divider(this));
  column->addWidget(state_->buildClipList(this), 1);
}

ClipListPage::~ClipListPage() {
  // Before the widgets that read the state go.
  state_->dispose();
}

}  // namespace quillet
