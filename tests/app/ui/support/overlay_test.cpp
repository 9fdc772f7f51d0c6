// Dialogs and snack bars laid over the app's window.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/support/alert_dialog.h"
#include "app/ui/support/overlay_host.h"
#include "app/ui/support/snack_bar_host.h"
#include "app/ui/support/text_button.h"
#include "app/ui/support/ui_scope.h"
#include "core/task.h"

namespace quillet {
namespace {

class OverlayTest : public testing::Test {
 protected:
  OverlayTest() {
    window.resize(360, 700);
    root = new QWidget(&window);
    root->setGeometry(0, 0, 360, 700);
    markOverlayHost(root);
    UiScope::install(root, Theme::quilletApp(), AppLocale{"en", {}, {}});
    page = new QLineEdit(root);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    page->setFocus();
  }

  QWidget window;
  QWidget* root;
  QLineEdit* page;
};

TEST_F(OverlayTest, DialogCoversTheRootAndTakesTheFocus) {
  auto* dialog = new AlertDialog(page);
  dialog->setTitle("Clear all?");
  dialog->setMessage("All items will be deleted.");
  int confirmed = 0;
  dialog->addAction("Cancel", Qt::gray, [dialog] { dialog->reject(); });
  TextButton* confirm = dialog->addAction("Confirm", Qt::red, [&, dialog] {
    ++confirmed;
    dialog->accept();
  });
  QSignalSpy finished(dialog, &QDialog::finished);
  dialog->open();

  EXPECT_FALSE(dialog->isWindow());
  EXPECT_EQ(dialog->parentWidget(), root);
  EXPECT_EQ(dialog->geometry(), root->rect());
  EXPECT_TRUE(dialog->rect().contains(dialog->cardGeometry()));
  EXPECT_FALSE(page->hasFocus());
  EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));

  // Not dismissible: a click on the veil and Escape leave it open.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());

  QTest::mouseClick(confirm, Qt::LeftButton);
  EXPECT_EQ(confirmed, 1);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}

TEST_F(OverlayTest, DismissibleDialogClosesOnTheVeilAndFollowsTheWindow) {
  auto* dialog = new ModalDialog(page);
  auto* content = new QLineEdit;
  dialog->setContent(content);
  dialog->setBarrierDismissible(true);
  std::optional<int> result;
  auto wait = [](ModalDialog* dialog, std::optional<int>* result) -> Task<void> {
    *result = co_await runDialog(dialog);
  };
  detach(wait(dialog, &result));
  EXPECT_TRUE(content->hasFocus());

  window.resize(500, 600);
  root->resize(500, 600);
  EXPECT_EQ(dialog->geometry(), root->rect());
  EXPECT_TRUE(dialog->rect().contains(dialog->cardGeometry()));

  // A click on the card does nothing; one on the veil closes.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->cardGeometry().center());
  EXPECT_FALSE(result.has_value());
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(result, std::optional<int>(QDialog::Rejected));
}

TEST_F(OverlayTest, SnackBarsShowOneAtATimeForTheirDurations) {
  SnackBarHost* host = SnackBarHost::of(page);
  EXPECT_EQ(SnackBarHost::of(root), host);
  QStringList shown;
  QObject::connect(host, &SnackBarHost::currentChanged,
                   [&](const QString& text) { shown.append(text); });
  host->showSnackBar("first", std::chrono::milliseconds(30));
  host->showSnackBar("second", std::chrono::milliseconds(30));
  EXPECT_EQ(host->currentText(), "first");
  EXPECT_EQ(host->pendingCount(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText() == "second"; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText().isEmpty(); }, 5000));
  EXPECT_EQ(shown, (QStringList{"first", "second", ""}));
  // Pointer events go through to the page.
  EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace quillet
