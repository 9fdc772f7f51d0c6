// The clip list state's folder selection, preferences channel, search field,
// context menu and main menu, driven through the store and the widgets.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "app/l10n/app_localizations.h"
#include "app/platform/engine_binding.h"
#include "app/platform/method_channel.h"
#include "app/repository/clip_reop.h"
#include "app/repository/folder_repo.h"
#include "app/ui/clip_list/clip_context_menu.h"
#include "app/ui/clip_list/clip_list_area.h"
#include "app/ui/clip_list/clip_list_model.h"
#include "app/ui/clip_list/clip_list_view.h"
#include "app/ui/clip_list/clip_row_layout.h"
#include "app/ui/image/image_preview_dialog.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/text_button.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/preferences.h"
#include "core/wait.h"
#include "tests/app/ui/clip_list/clip_list_fixture.h"

namespace quillet::test {
namespace {

class ClipListScreenTest : public ClipListTest {
 protected:
  void SetUp() override {
    ClipListTest::SetUp();
    page.resize(400, 600);
    state->setPage(&page);
  }

  bool waitForFolders(qsizetype count) {
    return waitUntil([&] { return state->folders.size() == count; });
  }

  // The real list on the page, showing "newer" over "older"; its done mark
  // lasts while a test's clips come in. Null when the list did not come.
  ClipListView* showOlderAndNewer() {
    auto* area = static_cast<ClipListArea*>(state->buildClipList(&page));
    auto* column = new QVBoxLayout(&page);
    column->addWidget(area);
    page.resize(420, 600);
    storeClip(
        Clip({.content = QStringLiteral("older"), .priority = 10, .state = 0, .timestamp = 1}));
    storeClip(
        Clip({.content = QStringLiteral("newer"), .priority = 10, .state = 0, .timestamp = 2}));
    if (!waitForListed(2)) return nullptr;
    page.show();
    area->view()->setDoneMarkDuration(60'000);
    return area->view();
  }

  Clip storeClip(Clip clip) {
    ClipReop store(database);
    waitFor(store.insert(clip));
    return clip;
  }

  QWidget page;
};

TEST_F(ClipListScreenTest, FolderSelectionFollowsTheFolderList) {
  FolderRepo folders(database);
  EXPECT_EQ(state->selectedFolderId, std::nullopt);

  // The first folder by order is chosen when folders arrive.
  waitFor(folders.insert(Folder(20, QStringLiteral("later"), 2), [] { return true; }));
  ASSERT_TRUE(waitForFolders(1));
  EXPECT_EQ(state->selectedFolderId, 20);
  // A folder that comes before it keeps the selection where it is.
  waitFor(folders.insert(Folder(10, QStringLiteral("first"), 1), [] { return true; }));
  ASSERT_TRUE(waitForFolders(2));
  EXPECT_EQ(state->selectedFolderId, 20);

  // The selected folder gone: the first of the list, not a neighbour.
  waitFor(folders.insert(Folder(30, QStringLiteral("third"), 3), [] { return true; }));
  ASSERT_TRUE(waitForFolders(3));
  waitFor(folders.remove(20, [] { return true; }));
  ASSERT_TRUE(waitForFolders(2));
  EXPECT_EQ(state->selectedFolderId, 10);

  // New clips go into the selected folder.
  copyInAnotherProgram(QStringLiteral("filed"));
  ASSERT_TRUE(waitForListed(1));
  EXPECT_EQ(listed().first().folderId(), 10);

  // The last folder gone: nothing selected.
  waitFor(folders.remove(10, [] { return true; }));
  waitFor(folders.remove(30, [] { return true; }));
  ASSERT_TRUE(waitForFolders(0));
  EXPECT_EQ(state->selectedFolderId, std::nullopt);
}

TEST_F(ClipListScreenTest, PreferencesChannelReloadsTheItemClickSetting) {
  preferences.setBool(prefkeyOpenDetailOnItemTap, true);
  const codec::MethodReply reply =
      host->call("com.vessant.orrel.quillet.macos", "reloadPreferences");
  EXPECT_EQ(reply.kind, codec::MethodReply::Kind::Success);
  EXPECT_TRUE(state->openDetailOnTap);
  EXPECT_EQ(host->call("com.vessant.orrel.quillet.macos", "somethingElse").kind,
            codec::MethodReply::Kind::Success);
  EXPECT_TRUE(state->openDetailOnTap);

  // Gone with the screen: neither the channel nor the store change it any
  // more.
  state->dispose();
  preferences.setBool(prefkeyOpenDetailOnItemTap, false);
  host->call("com.vessant.orrel.quillet.macos", "reloadPreferences");
  EXPECT_TRUE(state->openDetailOnTap);
}

// A screen that goes removes its own handler of the preferences channel,
// never one that another owner installed after it.
TEST_F(ClipListScreenTest, DisposeLeavesAHandlerInstalledLaterInPlace) {
  int calls = 0;
  ChannelMessanger::setMethodCallHandler([&calls](codec::MethodCall) -> Task<codec::Value> {
    ++calls;
    co_return codec::Value();
  });
  state->dispose();
  const codec::MethodReply reply =
      host->call("com.vessant.orrel.quillet.macos", "reloadPreferences");
  EXPECT_EQ(reply.kind, codec::MethodReply::Kind::Success);
  EXPECT_EQ(calls, 1);
  ChannelMessanger::setMethodCallHandler({});
}

// The field's text is the filter: emptying it, letter by letter or all at
// once, shows the whole list of the selected folder again, and a clip that
// arrives then (an image, found by no text) is shown too.
TEST_F(ClipListScreenTest, EmptyingTheSearchFieldShowsTheWholeListAgain) {
  FolderRepo folders(database);
  waitFor(folders.insert(Folder(1, QStringLiteral("Work"), 0), [] { return true; }));
  waitFor(folders.insert(Folder(2, QStringLiteral("Home"), 1), [] { return true; }));
  ASSERT_TRUE(waitForFolders(2));
  ASSERT_EQ(state->selectedFolderId, 1);
  QWidget* bar = state->buildSearchBar(&page);
  EXPECT_EQ(bar->height(), 50);
  auto* area = static_cast<ClipListArea*>(state->buildClipList(&page));
  auto* field = bar->findChild<QLineEdit*>(QStringLiteral("searchField"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Instant search..."));
  qint64 timestamp = 1000;
  const auto store = [&](const QString& content, qint64 folderId, qint64 payloadType) {
    storeClip(Clip({.content = content,
                    .priority = 10,
                    .state = 0,
                    .timestamp = ++timestamp,
                    .folderId = folderId,
                    .payloadType = payloadType}));
  };
  store(QStringLiteral("apple pie"), 1, Clip::kPayloadText);
  store(QStringLiteral("banana"), 1, Clip::kPayloadText);
  store(QStringLiteral("apple at home"), 2, Clip::kPayloadText);
  ASSERT_TRUE(waitForListed(3));
  const auto shown = [&] {
    QStringList contents;
    ClipListModel* model = area->view()->model();
    for (int row = 0; row < model->rowCount(); ++row) contents << *model->clipAt(row).content();
    return contents;
  };
  // Right after start: no text filter, only the folder's.
  EXPECT_EQ(state->searchText, QString());
  EXPECT_EQ(shown(), (QStringList{"banana", "apple pie"}));

  QTest::keyClicks(field, QStringLiteral("ap"));
  EXPECT_EQ(shown(), QStringList{"apple pie"});
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(state->searchText, QString());
  EXPECT_EQ(shown(), (QStringList{"banana", "apple pie"}));

  QTest::keyClicks(field, QStringLiteral("Banana"));
  EXPECT_EQ(shown(), QStringList{"banana"});
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(state->searchText, QString());
  EXPECT_EQ(shown(), (QStringList{"banana", "apple pie"}));
  store(QStringLiteral("image:later"), 1, Clip::kPayloadImage);
  ASSERT_TRUE(waitForListed(4));
  EXPECT_EQ(shown(), (QStringList{"image:later", "banana", "apple pie"}));
  // Typing again filters by what is typed alone.
  QTest::keyClicks(field, QStringLiteral("p"));
  EXPECT_EQ(state->searchText, QStringLiteral("p"));
  EXPECT_EQ(shown(), QStringList{"apple pie"});
}

// The texts of the window's language, and again after a change of it while
// the screen is shown: the search bar, the main menu, the list's image label
// and dates, the empty-list illustration and the folder strip's arrows.
TEST_F(ClipListScreenTest, EveryPartSpeaksTheLanguageOfItsWindow) {
  UiScope* scope = UiScope::install(&page, Theme::quilletApp(), AppLocale{"de", {}, {}});
  auto* column = new QVBoxLayout(&page);
  QWidget* bar = state->buildSearchBar(&page);
  QWidget* tabs = state->buildFolderTabs(&page);
  auto* area = static_cast<ClipListArea*>(state->buildClipList(&page));
  column->addWidget(bar);
  column->addWidget(tabs);
  column->addWidget(area, 1);
  // Noon on 14 November 2023 (UTC): the same day in every time zone of the
  // test machines.
  storeClip(Clip({.content = QStringLiteral("image:ab"),
                  .priority = 10,
                  .state = 0,
                  .timestamp = 1699963200000,
                  .payloadType = Clip::kPayloadImage,
                  .imageWidth = 640}));
  ASSERT_TRUE(waitForListed(1));
  page.show();

  auto* field = bar->findChild<QLineEdit*>(QStringLiteral("searchField"));
  auto* menu = bar->findChild<QMenu*>(QStringLiteral("mainMenu"));
  ASSERT_NE(field, nullptr);
  ASSERT_NE(menu, nullptr);
  const auto expectTexts = [&](const AppLocale& locale, const char* month) {
    SCOPED_TRACE(locale.toTag().toStdString());
    const AppLocalizations& t = lookupAppLocalizations(locale);
    EXPECT_EQ(field->placeholderText(), t.searchHint());
    QStringList labels;
    for (QAction* action : menu->actions()) labels << action->text();
    EXPECT_EQ(labels, (QStringList{t.menuSetting(), t.menuClear(), t.menuQuit()}));
    ASSERT_TRUE(waitUntil([&] { return area->view()->model()->rowCount() == 1; }));
    const ClipRowLayout& row = area->view()->rowLayout(0);
    EXPECT_EQ(row.titleText(), t.imageLabel());
    EXPECT_EQ(row.sizeText(), t.imageLabel());
    EXPECT_TRUE(row.dateText().contains(QString::fromUtf8(month))) << row.dateText().toStdString();
    EXPECT_EQ(area->illustration()->accessibleName(), t.noData());
    QStringList tips;
    for (QAbstractButton* arrow : tabs->findChildren<QAbstractButton*>())
      if (!arrow->toolTip().isEmpty()) tips << arrow->toolTip();
    tips.sort();
    QStringList wanted{t.scrollFoldersBack(), t.scrollFoldersForward()};
    wanted.sort();
    EXPECT_EQ(tips, wanted);
  };
  expectTexts(AppLocale{"de", {}, {}}, "Nov.");
  scope->setLocale(AppLocale{"zh", "Hant", {}}, Theme::quilletApp());
  expectTexts(AppLocale{"zh", "Hant", {}}, "11月");
}

// In both menus an item is 48 pixels high, with its icon 16 pixels from the
// start and its label 8 pixels after the icon's 18; without an icon the label
// starts at 16.
TEST_F(ClipListScreenTest, MenuItemsSetTheirLabelEightPixelsAfterTheIcon) {
  state->buildSearchBar(&page);
  state->showContextMenu(QPoint(10, 10), Clip({.content = QStringLiteral("a")}), 0);
  auto* mainMenu = page.findChild<QMenu*>(QStringLiteral("mainMenu"));
  auto* contextMenu = page.findChild<QMenu*>(QStringLiteral("clipContextMenu"));
  ASSERT_NE(mainMenu, nullptr);
  ASSERT_NE(contextMenu, nullptr);
  // The columns of an item's band that hold dark pixels.
  const auto darkColumns = [](QMenu* menu, const QString& name) {
    QAction* action = menu->findChild<QAction*>(name);
    const QRect band = menu->actionGeometry(action);
    const QImage image = menu->grab().toImage();
    QList<int> columns;
    for (int x = band.left(); x <= band.right(); ++x)
      for (int y = band.top(); y <= band.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 128) {
          columns << x - band.left();
          break;
        }
    return std::make_pair(band, columns);
  };
  for (const auto& [menu, name] : {std::pair{mainMenu, QStringLiteral("settingAction")},
                                   std::pair{mainMenu, QStringLiteral("quitAction")},
                                   std::pair{contextMenu, QStringLiteral("togglePinAction")}}) {
    SCOPED_TRACE(name.toStdString());
    const auto [band, columns] = darkColumns(menu, name);
    EXPECT_EQ(band.height(), 48);
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_GE(columns.first(), 16);
    // Nothing between the icon's square and the label; the label's first
    // glyph starts within its side bearing of 42.
    QList<int> label;
    for (int x : columns)
      if (x >= 16 + 18) label << x;
    ASSERT_FALSE(label.isEmpty());
    EXPECT_GE(label.first(), 42);
    EXPECT_LE(label.first(), 44);
  }
  const auto [copyBand, copyColumns] = darkColumns(contextMenu, QStringLiteral("copyAction"));
  ASSERT_FALSE(copyColumns.isEmpty());
  EXPECT_GE(copyColumns.first(), 16);
  EXPECT_LE(copyColumns.first(), 18);
  contextMenu->close();
}

// A row's context menu opens with its top-left corner at the pointer, and
// is moved back inside the window, 8 pixels from its edges, where it would
// cross them.
TEST(ContextMenuPosition, AtThePointerAndInsideTheWindow) {
  const QSize menu(120, 200);
  const QRect window(914, 35, 360, 700);
  struct Case {
    const char* name;
    QPoint pointer;
    QPoint expected;
  } cases[] = {
      {"room below and to the end", {1000, 130}, {1000, 130}},
      {"near the bottom", {1000, 700}, {1000, 735 - 8 - 200}},
      {"near the end", {1250, 130}, {1274 - 8 - 120, 130}},
      {"in the corner", {1270, 730}, {1274 - 8 - 120, 735 - 8 - 200}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(contextMenuPosition(c.pointer, menu, window), c.expected) << c.name;
  // Without a window, only the pointer counts.
  EXPECT_EQ(contextMenuPosition({5, 6}, menu, QRect()), QPoint(5, 6));
}

// The context menu's items for a clip, by object name, in order.
QStringList menuItems(QWidget& page) {
  auto* menu = page.findChild<QMenu*>(QStringLiteral("clipContextMenu"));
  QStringList names;
  if (!menu) return names;
  for (QAction* action : menu->actions()) names << action->objectName();
  return names;
}

void choose(QWidget& page, const QString& item) {
  auto* menu = page.findChild<QMenu*>(QStringLiteral("clipContextMenu"));
  ASSERT_NE(menu, nullptr);
  QAction* action = menu->findChild<QAction*>(item);
  ASSERT_NE(action, nullptr) << item.toStdString();
  action->trigger();
  menu->close();
  // The menu deletes itself on close.
  ASSERT_TRUE(waitUntil([&] { return page.findChild<QMenu*>() == nullptr; }));
}

TEST_F(ClipListScreenTest, ContextMenuItemsDependOnTheClip) {
  const Clip withLink({.content = QStringLiteral("see https://example.org/a now"), .priority = 1});
  const Clip image({.content = QStringLiteral("image:ab"), .payloadType = Clip::kPayloadImage});
  const Clip plain({.content = QStringLiteral("no link here")});

  state->showContextMenu(QPoint(10, 10), plain, 0);
  EXPECT_EQ(menuItems(page),
            (QStringList{"copyAction", "togglePinAction", "editAction", "deleteAction"}));
  choose(page, QStringLiteral("deleteAction"));  // not stored: nothing to drop

  FolderRepo folders(database);
  waitFor(folders.insert(Folder(1, QStringLiteral("Work"), 1), [] { return true; }));
  ASSERT_TRUE(waitForFolders(1));

  state->showContextMenu(QPoint(10, 10), withLink, 0);
  EXPECT_EQ(menuItems(page), (QStringList{"copyAction", "togglePinAction", "openLinkAction",
                                          "editAction", "moveToFolderAction", "deleteAction"}));
  auto* pin = page.findChild<QMenu*>()->findChild<QAction*>(QStringLiteral("togglePinAction"));
  EXPECT_EQ(pin->text(), QStringLiteral("Unpin"));
  choose(page, QStringLiteral("openLinkAction"));
  ASSERT_TRUE(waitUntil([&] { return launchedUrls.size() == 1; }));
  EXPECT_EQ(launchedUrls.front(), "https://example.org/a");

  state->showContextMenu(QPoint(10, 10), image, 0);
  EXPECT_EQ(menuItems(page),
            (QStringList{"copyAction", "togglePinAction", "moveToFolderAction", "deleteAction"}));
  choose(page, QStringLiteral("copyAction"));
}

TEST_F(ClipListScreenTest, ContextMenuPinsUnpinsMovesAndDeletes) {
  FolderRepo folders(database);
  waitFor(folders.insert(Folder(7, QStringLiteral("Seven"), 1), [] { return true; }));
  waitFor(folders.insert(Folder(8, QStringLiteral("Eight"), 2), [] { return true; }));
  ASSERT_TRUE(waitForFolders(2));
  storeClip(Clip({.content = QStringLiteral("note"), .priority = 10, .state = 0, .folderId = 7}));
  ASSERT_TRUE(waitForListed(1));

  const auto current = [&] { return listed().first(); };
  state->showContextMenu(QPoint(5, 5), current(), 0);
  choose(page, QStringLiteral("togglePinAction"));
  ASSERT_TRUE(waitUntil([&] { return current().priority() == 1; }));
  state->showContextMenu(QPoint(5, 5), current(), 0);
  choose(page, QStringLiteral("togglePinAction"));
  ASSERT_TRUE(waitUntil([&] { return current().priority() == 10; }));

  // Move: the clip's own folder carries the check; a tap on another moves it.
  state->showContextMenu(QPoint(5, 5), current(), 0);
  choose(page, QStringLiteral("moveToFolderAction"));
  AlertDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (dialog = page.findChild<AlertDialog*>(QStringLiteral("moveToFolderDialog"))) != nullptr;
  }));
  auto* list = dialog->findChild<QListWidget*>(QStringLiteral("folderList"));
  ASSERT_EQ(list->count(), 2);
  EXPECT_NE(
      list->itemWidget(list->item(0))->findChild<QWidget*>(QStringLiteral("currentFolderCheck")),
      nullptr);
  EXPECT_EQ(
      list->itemWidget(list->item(1))->findChild<QWidget*>(QStringLiteral("currentFolderCheck")),
      nullptr);
  Q_EMIT list->itemClicked(list->item(1));
  ASSERT_TRUE(waitUntil([&] { return current().folderId() == 8; }));

  state->showContextMenu(QPoint(5, 5), current(), 0);
  choose(page, QStringLiteral("deleteAction"));
  ASSERT_TRUE(waitForListed(0));
  ClipReop store(database);
  const std::optional<Clip> recycled = waitFor(store.getByContent(QStringLiteral("note")));
  ASSERT_TRUE(recycled.has_value());
  EXPECT_EQ(recycled->state(), 1);
}

TEST_F(ClipListScreenTest, ClearAllDeletesListedAndRecycledClipsOnlyWhenConfirmed) {
  storeClip(Clip({.content = QStringLiteral("listed"), .state = 0}));
  storeClip(Clip({.content = QStringLiteral("recycled"), .state = 1}));
  ASSERT_TRUE(waitForListed(1));
  const auto press = [&](const QString& button) {
    state->clearAll();
    auto* dialog = page.findChild<AlertDialog*>(QStringLiteral("clearAllDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Clear all?"));
    auto* target = dialog->findChild<TextButton*>(button);
    ASSERT_NE(target, nullptr);
    target->click();
    // Closed dialogs delete themselves later.
    ASSERT_TRUE(waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return page.findChild<AlertDialog*>() == nullptr;
    }));
  };

  press(QStringLiteral("cancelButton"));
  ClipReop store(database);
  EXPECT_TRUE(waitFor(store.getByContent(QStringLiteral("recycled"))).has_value());
  EXPECT_EQ(listed().size(), 1);

  press(QStringLiteral("confirmButton"));
  ASSERT_TRUE(waitForListed(0));
  EXPECT_FALSE(waitFor(store.getByContent(QStringLiteral("recycled"))).has_value());
}

TEST_F(ClipListScreenTest, TapCopiesOrOpensByTheItemClickSetting) {
  RouteTable routes;
  routes.add(QStringLiteral("/"), [] { return new QWidget; });
  Navigator navigator(std::move(routes));
  navigator.start(QStringLiteral("/"));
  state->setPage(navigator.currentPage());
  QList<Clip> edited;
  state->clipPageFactory = [&](Clip clip) {
    edited << clip;
    return new QWidget;
  };
  const Clip text({.content = QStringLiteral("tapped")});
  const Clip image({.content = QStringLiteral("image:ab"), .payloadType = Clip::kPayloadImage});

  state->handleClipTap(text, 3);
  ASSERT_TRUE(waitUntil([&] { return state->copiedIndex == 3; }));
  EXPECT_EQ(writtenTexts, std::vector<QString>{QStringLiteral("tapped")});
  EXPECT_EQ(navigator.depth(), 1);

  state->openDetailOnTap = true;
  state->handleClipTap(text, 0);
  EXPECT_EQ(navigator.depth(), 2);
  EXPECT_EQ(edited, QList<Clip>{text});
  state->handleClipTap(image, 1);
  EXPECT_NE(navigator.findChild<ImagePreviewDialog*>(), nullptr);
  EXPECT_EQ(edited.size(), 1);
  EXPECT_EQ(writtenTexts.size(), 1u);
  EXPECT_EQ(state->copiedIndex, 3);
}

// A clip copied in another program while the pointer rests on a row that
// shows the done mark: the screen's hovered and copied rows move down with
// their clip.
TEST_F(ClipListScreenTest, TheHoveredAndTheCopiedRowStayWithTheirClipWhenOneArrives) {
  ClipListView* view = showOlderAndNewer();
  ASSERT_TRUE(view);
  QTest::mouseMove(view->viewport(), view->visualRect(1).topLeft() + QPoint(100, 20));
  ASSERT_EQ(state->hoveredIndex, 1);
  detach(state->copy(view->model()->clipAt(1), 1));
  ASSERT_TRUE(waitUntil([&] { return state->copiedIndex == 1; }));

  copyInAnotherProgram(QStringLiteral("newest"));
  ASSERT_TRUE(waitForListed(3));
  EXPECT_EQ(state->hoveredIndex, 2);
  EXPECT_EQ(state->copiedIndex, 2);
  EXPECT_EQ(view->model()->clipAt(2).content(), QStringLiteral("older"));
  EXPECT_TRUE(view->rowLayout(2).showsDoneMark());
}

// A copy still under way when a clip arrives above its row marks the row
// its clip has moved to.
TEST_F(ClipListScreenTest, ACopyThatEndsAfterAClipArrivedMarksTheRowOfItsClip) {
  ClipListView* view = showOlderAndNewer();
  ASSERT_TRUE(view);

  holdTextWrites = true;
  detach(state->copy(view->model()->clipAt(1), 1));
  ASSERT_TRUE(waitUntil([&] { return heldTextWrite != nullptr; }));
  copyInAnotherProgram(QStringLiteral("newest"));
  ASSERT_TRUE(waitForListed(3));
  std::exchange(heldTextWrite, nullptr)->success();
  ASSERT_TRUE(waitUntil([&] { return state->copiedIndex != -1; }));
  EXPECT_EQ(state->copiedIndex, 2);
  EXPECT_TRUE(view->rowLayout(2).showsDoneMark());
  EXPECT_FALSE(view->rowLayout(1).showsDoneMark());
}

// An engine that only records the exit request.
class ExitRecordingEngine : public engine::EngineContext {
 public:
  codec::BinaryMessenger& messenger() override { return *appMessenger(); }
  void setRootWidget(QWidget*) override {}
  std::vector<std::string> preferredLocales() const override { return {"en"}; }
  std::vector<std::string> arguments() const override { return {}; }
  void requestAppExit(int exitCode) override { exitCodes.push_back(exitCode); }
  std::vector<int> exitCodes;
};

TEST_F(ClipListScreenTest, MainMenuOpensTheSettingsAndQuits) {
  ExitRecordingEngine engine;
  bindEngine(&engine);
  const struct Unbind {
    ~Unbind() { bindEngine(nullptr); }
  } unbind;
  RouteTable routes;
  routes.add(QStringLiteral("/"), [this] { return state->buildSearchBar(nullptr); });
  routes.add(QStringLiteral("setting"), [] { return new QWidget; });
  Navigator navigator(std::move(routes));
  navigator.start(QStringLiteral("/"));
  state->setPage(navigator.currentPage());

  auto* menu = navigator.findChild<QMenu*>(QStringLiteral("mainMenu"));
  ASSERT_NE(menu, nullptr);
  QStringList labels;
  for (QAction* action : menu->actions()) labels << action->text();
  EXPECT_EQ(labels, (QStringList{"Setting", "Clear", "Quit"}));

  menu->findChild<QAction*>(QStringLiteral("settingAction"))->trigger();
  ASSERT_TRUE(waitUntil([&] { return navigator.depth() == 2; }));
  EXPECT_EQ(navigator.currentRouteName(), QStringLiteral("setting"));

  menu->findChild<QAction*>(QStringLiteral("quitAction"))->trigger();
  ASSERT_TRUE(waitUntil([&] { return !engine.exitCodes.empty(); }));
  EXPECT_EQ(engine.exitCodes, std::vector<int>{0});
}

}  // namespace
}  // namespace quillet::test
