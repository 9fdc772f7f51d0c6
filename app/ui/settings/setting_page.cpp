#include "app/ui/settings/setting_page.h"

#include <QVBoxLayout>

#include "app/ui/settings/settings_layout.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {

SettingPage::SettingPage(SettingsServices services, QWidget* parent)
    : QWidget(parent), state_(new SettingPageState(std::move(services), this)) {
  setObjectName(QStringLiteral("settingPage"));
  setAutoFillBackground(true);
  connect(state_, &SettingPageState::changed, this, &SettingPage::rebuild);
}

bool SettingPage::canGoBack() const {
  const Navigator* navigator = Navigator::of(this);
  return navigator && !navigator->isFirstRoute(this);
}

void SettingPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Built once it is inside its window, where its navigator, theme and
  // catalogue are found.
  build();
}

void SettingPage::prepare() {
  // Nobody sees it yet: no need to show the switches disabled first.
  state_->loadPreferencesNow();
  build();
}

void SettingPage::aboutToOpen() {
  state_->reloadPreferences();
}

void SettingPage::build() {
  if (started_) return;
  started_ = true;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Theme::of(this).background);
  setPalette(palette);
  std::function<void()> back;
  if (canGoBack())
    back = [this] {
      if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    };
  frame_ = new SettingsLayout(
      state_->selectedSection(),
      [state = state_](SettingsSection section) { state->selectSection(section); }, std::move(back),
      this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  if (UiScope* scope = UiScope::of(this))
    connect(scope, &UiScope::changed, this, &SettingPage::rebuild);
  // What the start-up steps have at once is in the one first build.
  starting_ = true;
  state_->start();
  starting_ = false;
  rebuild();
}

void SettingPage::rebuild() {
  if (!frame_ || starting_) return;
  ++buildCount_;
  frame_->setContent(state_->selectedSection(), state_->buildSection(state_->selectedSection()));
}

}  // namespace quillet
