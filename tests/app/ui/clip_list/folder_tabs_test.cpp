// The folder tabs over the screen's state: selecting, renaming and deleting
// folders through the tabs and their dialogs, against a real folder store.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/database/app_schema.h"
#include "app/database/database.h"
#include "app/startup/initialize_app.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/clip_list/folder_tab.h"
#include "app/ui/clip_list/folder_tab_strip.h"
#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/text_button.h"
#include "app/util/preferences.h"
#include "core/wait.h"

namespace quillet {
namespace {

// Each test gets its own database in a temporary folder, a page state whose repository holds three
// folders with Home selected, and the tab strip built on a 480 x 640 page.
class FolderTabsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The counter gives each database a new name (f1, f2, …) within one process.
    static int databases = 0;
    database_ =
        waitFor(Database::open(dir_.path(), QStringLiteral("f%1").arg(++databases), appSchema()));
    // Nothing here reaches a plug-in or the cloud.
    state_ = std::make_unique<ClipListPageState>(makeAppServices(nullptr, database_, preferences_));
    state_->folderRepo.emplace(database_);
    // Each insert is awaited, so the store already matches state_->folders before a test calls
    // stored().
    for (const Folder& folder : folders_) waitFor(state_->folderRepo->insert(folder));
    state_->folders = folders_;
    // Id 2 is Home, the second tab.
    state_->selectedFolderId = 2;
    page_.resize(480, 640);
    state_->setPage(&page_);
    // Both this cast and the one in tab() assume buildFolderTabs returns a FolderTabStrip.
    strip_ = static_cast<FolderTabStrip*>(state_->buildFolderTabs(&page_));
    page_.show();
  }

  FolderTab* tab(int i) const { return static_cast<FolderTab*>(strip_->tabs().at(i)); }

  // Holds the tab down until its options open; returns the dialog.
  AlertDialog* openOptions(int i) {
    // The press is held until the options dialog is visible and released only afterwards, so the
    // long press is not also taken as a tap; if the dialog never shows, a non-fatal failure is
    // recorded and nullptr is returned.
    QTest::mousePress(tab(i), Qt::LeftButton);
    AlertDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      dialog = shown("folderOptionsDialog");
      return dialog != nullptr;
    }));
    QTest::mouseRelease(tab(i), Qt::LeftButton);
    return dialog;
  }

  // The dialog of that name that is open (closed ones go in a later turn).
  AlertDialog* shown(const QString& name) const {
    // Dialogs are looked up by object name among the window's children; only visible ones count.
    for (AlertDialog* dialog : page_.window()->findChildren<AlertDialog*>(name))
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }

  // Clicks the first TextButton whose text matches label exactly; if none matches, a non-fatal
  // failure is added.
  static void press(AlertDialog* dialog, const QString& label) {
    for (TextButton* button : dialog->findChildren<TextButton*>())
      if (button->text() == label) return button->click();
    ADD_FAILURE() << "no button " << label.toStdString();
  }

  // Returns nullopt once the folder has been deleted from the store.
  std::optional<Folder> stored(qint64 id) { return waitFor(state_->folderRepo->getById(id)); }

  // Members are destroyed in reverse order, so the folder goes last, after the database and the
  // preferences file inside it.
  QTemporaryDir dir_;
  std::shared_ptr<Database> database_;
  Preferences preferences_{dir_.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<ClipListPageState> state_;
  const QList<Folder> folders_{Folder(1, "Work", 0), Folder(2, "Home", 1), Folder(3, "Links", 2)};
  QWidget page_;
  FolderTabStrip* strip_ = nullptr;
};

TEST_F(FolderTabsTest, TabsShowTheFoldersAndATapSelects) {
  ASSERT_EQ(strip_->tabs().size(), 3);
  EXPECT_EQ(tab(0)->text(), "Work");
  EXPECT_TRUE(tab(1)->isSelected());
  QSignalSpy changed(state_.get(), &ClipListPageState::changed);
  // A tap on the selected tab emits no change at all.
  QTest::mouseClick(tab(1), Qt::LeftButton);  // the selected tab: nothing
  EXPECT_EQ(changed.count(), 0);
  QTest::mouseClick(tab(2), Qt::LeftButton);
  // A tap on another tab moves the selection to that folder's id.
  EXPECT_EQ(state_->selectedFolderId, 3);
  EXPECT_TRUE(tab(2)->isSelected());
  EXPECT_FALSE(tab(1)->isSelected());
}

TEST_F(FolderTabsTest, RenameStoresTheTrimmedNameAndRefusesABlankOne) {
  AlertDialog* options = openOptions(0);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->titleLabel()->text(), "Work");
  press(options, "Rename");
  AlertDialog* rename = shown("renameFolderDialog");
  ASSERT_NE(rename, nullptr);
  auto* field = rename->findChild<QLineEdit*>("folderNameField");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "Work");
  EXPECT_EQ(field->placeholderText(), "Folder name");
  EXPECT_TRUE(field->hasFocus());
  field->setText("  Office  ");
  // The field keeps focus and its text, and the store is untouched until Save is pressed.
  QTest::keyClick(field, Qt::Key_Return);  // Enter neither saves nor closes
  EXPECT_TRUE(field->isVisible());
  EXPECT_EQ(stored(1)->name(), "Work");
  press(shown("renameFolderDialog"), "Save");
  // Saving is asynchronous, so the store is polled until it holds the trimmed name.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(1)->name() == "Office"; }));
  // Renaming keeps the folder's order.
  EXPECT_EQ(stored(1)->order(), 0);

  press(openOptions(0), "Rename");
  rename = shown("renameFolderDialog");
  ASSERT_NE(rename, nullptr);
  field = rename->findChild<QLineEdit*>("folderNameField");
  ASSERT_NE(field, nullptr);
  // A blank name still closes the dialog on Save, but nothing is written.
  field->setText("   ");
  press(shown("renameFolderDialog"), "Save");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown("renameFolderDialog"); }));
  // The short wait gives any late write time to land before the old name is checked.
  QTest::qWait(50);
  EXPECT_EQ(stored(1)->name(), "Office");
}

TEST_F(FolderTabsTest, DeletingTheSelectedFolderSelectsTheFirstOtherOne) {
  // Not selected: the selection stays.
  press(openOptions(2), "Delete");
  // Deleting an unselected folder leaves the selection alone; the deletion reaches the store
  // later.
  EXPECT_EQ(state_->selectedFolderId, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(3); }));

  // Selected: the first remaining folder in tab order, not a neighbour.
  state_->folders = {folders_[0], folders_[1]};
  Q_EMIT state_->changed();
  press(openOptions(1), "Delete");
  // Deleting Home, the selected folder, selects Work (id 1), the first remaining folder.
  EXPECT_EQ(state_->selectedFolderId, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(2); }));

  // The only folder: no folder selected.
  state_->folders = {folders_[0]};
  Q_EMIT state_->changed();
  press(openOptions(0), "Delete");
  // Deleting the last folder leaves no folder selected.
  EXPECT_EQ(state_->selectedFolderId, std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(1); }));
}

TEST_F(FolderTabsTest, CancelAndAClickOutsideChangeNothing) {
  press(openOptions(1), "Cancel");
  // Cancel closes the options dialog, and it leaves the window's children.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page_.window()->findChild<AlertDialog*>(); }));
  AlertDialog* options = openOptions(1);
  ASSERT_NE(options, nullptr);
  // The point (2, 2) lies on the veil outside the card, so the click closes the dialog without
  // choosing an option.
  QTest::mouseClick(options, Qt::LeftButton, {}, QPoint(2, 2));  // on the veil
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page_.window()->findChild<AlertDialog*>(); }));
  EXPECT_EQ(state_->selectedFolderId, 2);
  EXPECT_EQ(stored(2)->name(), "Home");
}

}  // namespace
}  // namespace quillet
