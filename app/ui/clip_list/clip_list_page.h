// ClipListPage: the main screen of the pop-up window (the routes "/" and
// "clip_list"). From top to bottom: the search bar, a divider, the folder tab
// strip, another divider and the list area, which takes the remaining height.
//
// The page owns its ClipListPageState: it starts it when it is made and
// ends it when it goes. The parts read the state and redraw on its changed().
#pragma once

#include <QWidget>

#include <memory>

namespace quillet {

struct AppServices;
class ClipListPageState;

class ClipListPage : public QWidget {
 public:
  explicit ClipListPage(std::shared_ptr<AppServices> services, QWidget* parent = nullptr);
  ~ClipListPage() override;

  ClipListPageState& state() const { return *state_; }

 private:
  ClipListPageState* state_;
};

}  // namespace quillet
