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

// A window whose root widget is marked as the overlay host and given the app theme in English,
// holding a line edit that has the focus before each test.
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
    // Focus checks only hold once the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    page->setFocus();
  }

  QWidget window;
  QWidget* root;
  QLineEdit* page;
};

TEST_F(OverlayTest, DialogCoversTheRootAndTakesTheFocus) {
  // The dialog is given the page, but it places itself on the root above it.
  auto* dialog = new AlertDialog(page);
  dialog->setTitle("Clear all?");
  dialog->setMessage("All items will be deleted.");
  int confirmed = 0;
  dialog->addAction("Cancel", Qt::gray, [dialog] { dialog->reject(); });
  TextButton* confirm = dialog->addAction("Confirm", Qt::red, [&, dialog] {
    ++confirmed;
    dialog->accept();
  });
  // Records each result code that finished reports.
  QSignalSpy finished(dialog, &QDialog::finished);
  dialog->open();

  EXPECT_FALSE(dialog->isWindow());
  EXPECT_EQ(dialog->parentWidget(), root);
  EXPECT_EQ(dialog->geometry(), root->rect());
  EXPECT_TRUE(dialog->rect().contains(dialog->cardGeometry()));
  EXPECT_FALSE(page->hasFocus());
  // Opening moved the focus from the page into the dialog.
  EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));

  // Not dismissible: a click on the veil and Escape leave it open.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());

  QTest::mouseClick(confirm, Qt::LeftButton);
  EXPECT_EQ(confirmed, 1);
  ASSERT_EQ(finished.count(), 1);
  // The first argument of finished is the result code.
  EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
}

TEST_F(OverlayTest, DismissibleDialogClosesOnTheVeilAndFollowsTheWindow) {
  auto* dialog = new ModalDialog(page);
  auto* content = new QLineEdit;
  dialog->setContent(content);
  dialog->setBarrierDismissible(true);
  std::optional<int> result;
  // The dialog and result pointer are coroutine parameters, which the coroutine frame keeps while
  // it waits.
  auto wait = [](ModalDialog* dialog, std::optional<int>* result) -> Task<void> {
    *result = co_await runDialog(dialog);
  };
  // detach starts the task without awaiting it; the dialog opens before this returns, so its
  // content already has the focus.
  detach(wait(dialog, &result));
  EXPECT_TRUE(content->hasFocus());

  window.resize(500, 600);
  // The dialog tracks the root's size and keeps its card inside.
  root->resize(500, 600);
  EXPECT_EQ(dialog->geometry(), root->rect());
  EXPECT_TRUE(dialog->rect().contains(dialog->cardGeometry()));

  // A click on the card does nothing; one on the veil closes.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->cardGeometry().center());
  EXPECT_FALSE(result.has_value());
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(result, std::optional<int>(QDialog::Rejected));
}

// The buttons stand in one row at the end of the card while it holds them,
// and stack, one a line at the end, when it does not; in both, in the order
// they were added and each at least as large as it asks to be.
TEST_F(OverlayTest, DialogButtonsStandInARowWhileTheyFitAndStackInTheirOrderWhenNot) {
  struct Case {
    const char* what;
    QStringList labels;
    bool stacked;
  };
  const Case cases[] = {
      {"short labels", {"No", "Yes"}, false},
      {"labels too long for one row", {"Rename the folder", "Delete the folder", "Cancel"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* dialog = new AlertDialog(page);
    dialog->setTitle("Work");
    QList<TextButton*> buttons;
    for (const QString& label : c.labels) buttons << dialog->addAction(label, [] {});
    dialog->open();
    // Lets the layout settle before any geometry is read.
    QApplication::processEvents();
    const QRect card = dialog->cardGeometry();
    // Maps a button's rectangle into dialog coordinates, the same ones cardGeometry uses.
    const auto inCard = [&](const QWidget* button) {
      return QRect(button->mapTo(dialog, QPoint(0, 0)), button->size());
    };
    // The last button's right edge ends both layouts: it meets the card's right padding.
    const int end = inCard(buttons.last()).right();
    EXPECT_EQ(end, card.right() - dialog->dialogStyle().padding.right());
    for (qsizetype i = 0; i < buttons.size(); ++i) {
      const QRect at = inCard(buttons[i]);
      EXPECT_GE(at.width(), buttons[i]->sizeHint().width()) << c.labels[i].toStdString();
      EXPECT_TRUE(card.contains(at)) << c.labels[i].toStdString();
      if (i == 0) continue;
      const QRect before = inCard(buttons[i - 1]);
      if (c.stacked) {
        EXPECT_GT(at.top(), before.bottom()) << c.labels[i].toStdString();
        EXPECT_EQ(at.right(), end) << c.labels[i].toStdString();
      } else {
        EXPECT_EQ(at.top(), before.top()) << c.labels[i].toStdString();
        EXPECT_GT(at.left(), before.right()) << c.labels[i].toStdString();
      }
    }
    // Closing each case's dialog before the next keeps only one open on the root.
    dialog->reject();
    QApplication::processEvents();
  }
}

TEST_F(OverlayTest, SnackBarsShowOneAtATimeForTheirDurations) {
  // The page and the root find the same host.
  SnackBarHost* host = SnackBarHost::of(page);
  EXPECT_EQ(SnackBarHost::of(root), host);
  QStringList shown;
  QObject::connect(host, &SnackBarHost::currentChanged,
                   [&](const QString& text) { shown.append(text); });
  host->showSnackBar("first", std::chrono::milliseconds(30));
  // The second waits while the first is shown, so one is pending.
  host->showSnackBar("second", std::chrono::milliseconds(30));
  EXPECT_EQ(host->currentText(), "first");
  EXPECT_EQ(host->pendingCount(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText() == "second"; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return host->currentText().isEmpty(); }, 5000));
  // The host reports an empty text once the last snack bar ends.
  EXPECT_EQ(shown, (QStringList{"first", "second", ""}));
  // Pointer events go through to the page.
  EXPECT_TRUE(host->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace quillet
