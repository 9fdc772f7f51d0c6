// Every dialog and menu of the screens, drawn in the app's own window with its
// own theme, in each of the nine languages: each label (titles, texts,
// buttons, fields, menu items) must stand out from what is drawn behind it,
// and show whole. The contrast check looks at the pixels, not at the colours
// the code asked for, so a label in the colour of its card is caught whatever
// made it so. The wholeness check holds the room each label is given against
// what its text needs there (the widget's own measure of it, or the text in
// its font), and that room against what the window leaves visible of it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "app/ui/clip_list/clip_list_page.h"
#include "app/ui/clip_list/clip_list_page_state.h"
#include "app/ui/root/quillet_app.h"
#include "app/ui/settings/setting_page.h"
#include "app/ui/settings/setting_page_state.h"
#include "app/ui/settings/user_exit_dialog.h"
#include "app/ui/support/modal_dialog.h"
#include "core/wait.h"
#include "tests/app/platform/fake_host.h"
#include "tests/app/ui/clip_list_backend.h"
#include "tests/app/ui/fake_engine.h"

namespace quillet {
namespace {

// A label as drawn: its text, where it lies in the picture, and whether it
// shows whole there (with what cuts it when not).
struct Label {
  QString text;
  QRect rect;
  QString cut;
};

// A dialog or menu as drawn.
struct Drawn {
  QImage picture;
  QList<Label> labels;
};

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb pixel) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
         0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast between the background of `rect` (its most frequent colour)
// and the pixel that differs most from it: the ink of the text.
double inkContrast(const QImage& picture, const QRect& rect) {
  QHash<QRgb, int> counts;
  const QRect area = rect.intersected(picture.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000];
  QRgb background = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) background = it.key(), most = it.value();
  double best = 1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    best = std::max(best, contrast(background, it.key()));
  return best;
}

// What cuts `text`, laid out in `font` inside `room` on one line or wrapped
// at word boundaries: empty when it fits.
QString cutByRoom(const QFont& font, const QRect& room, const QString& text, bool wrap) {
  const QRect needed =
      QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), INT_MAX),
                                      wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine), text);
  if (needed.width() <= room.width() && needed.height() <= room.height()) return {};
  return QStringLiteral("needs %1x%2 in %3x%4")
      .arg(needed.width())
      .arg(needed.height())
      .arg(room.width())
      .arg(room.height());
}

// What cuts the label of `widget`, drawn in `rect` (the widget's own
// coordinates): a button smaller than the size it asks for to show its label,
// a text that does not fit its room, or a part of the widget that the window
// does not show (outside the card or the window, or under another widget).
QString cutOf(const QWidget* widget, const QRect& rect, const QString& text) {
  QString cut;
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    // The label's own measure, which follows the way it lays its text out
    // (a selectable text is laid out as a document): its longest word, or
    // its one line, across; its lines at this width down.
    const int across = label->minimumSizeHint().width();
    const int down = label->wordWrap() ? label->heightForWidth(label->width())
                                       : label->minimumSizeHint().height();
    if (label->width() < across || label->height() < down)
      cut = QStringLiteral("is %1x%2 of the %3x%4 it needs")
                .arg(label->width())
                .arg(label->height())
                .arg(across)
                .arg(down);
  } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    const QSize wanted = button->sizeHint();
    if (button->width() < wanted.width() || button->height() < wanted.height())
      cut = QStringLiteral("is %1x%2 of the %3x%4 it asks for")
                .arg(button->width())
                .arg(button->height())
                .arg(wanted.width())
                .arg(wanted.height());
  } else if (auto* field = qobject_cast<const QLineEdit*>(widget)) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QRect room = field->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                           .marginsRemoved(field->textMargins());
    cut = cutByRoom(field->font(), room, text, false);
  }
  if (cut.isEmpty() && !QRegion(rect).subtracted(widget->visibleRegion()).isEmpty())
    cut = QStringLiteral("is partly hidden");
  return cut;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The open dialog of the window, drawn as the window shows it, with every
// text-bearing widget on its card.
Drawn drawnDialog(QWidget* window) {
  settle();
  ModalDialog* dialog = nullptr;
  for (ModalDialog* candidate : window->findChildren<ModalDialog*>())
    if (candidate->isVisible()) dialog = candidate;
  EXPECT_NE(dialog, nullptr) << "no dialog is open";
  if (dialog == nullptr) return {};
  Drawn drawn{window->grab().toImage(), {}};
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    QString text;
    QRect rect = widget->rect();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
      rect = label->contentsRect();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      text = button->text();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      text = field->text().isEmpty() ? field->placeholderText() : field->text();
    }
    if (text.trimmed().isEmpty()) continue;
    drawn.labels.append(
        {text, rect.translated(widget->mapTo(window, QPoint(0, 0))), cutOf(widget, rect, text)});
  }
  return drawn;
}

Drawn drawnMenu(QMenu* menu) {
  EXPECT_NE(menu, nullptr) << "no menu";
  if (menu == nullptr) return {};
  if (!menu->isVisible()) menu->popup(QPoint(40, 40));
  settle();
  Drawn drawn{menu->grab().toImage(), {}};
  for (QAction* action : menu->actions())
    if (action->isVisible() && !action->isSeparator()) {
      const QRect rect = menu->actionGeometry(action);
      drawn.labels.append(
          {action->text(), rect, cutByRoom(menu->font(), rect, action->text(), /*wrap=*/false)});
    }
  return drawn;
}

// The pop-up list of a drop-down box.
Drawn drawnPopup(QComboBox* box) {
  EXPECT_NE(box, nullptr) << "no drop-down box";
  if (box == nullptr) return {};
  box->showPopup();
  settle();
  QAbstractItemView* view = box->view();
  Drawn drawn{view->viewport()->grab().toImage(), {}};
  for (int row = 0; row < box->count(); ++row) {
    const QRect rect = view->visualRect(box->model()->index(row, 0));
    drawn.labels.append(
        {box->itemText(row), rect, cutByRoom(view->font(), rect, box->itemText(row), false)});
  }
  box->hidePopup();
  return drawn;
}

// A language of the app, as the system names it first among its preferred
// locales.
struct Language {
  const char* name;
  const char* locale;
};

const Language kLanguages[] = {{"da", "da-DK"}, {"de", "de-DE"}, {"en", "en-US"},
                               {"es", "es-ES"}, {"fr", "fr-FR"}, {"ja", "ja-JP"},
                               {"ko", "ko-KR"}, {"zh", "zh-CN"}, {"zhHant", "zh-Hant-TW"}};

// The app's window over its real routes, in a language, with a folder list
// and a clip.
class Screens {
 public:
  explicit Screens(const Language& language)
      : engine_{{language.locale}},
        app_(std::make_unique<QuilletApp>(backend_.services, quilletRoutes(backend_.services))) {
    app_->resize(360, 700);
    app_->show();
    clipListPage_ = dynamic_cast<ClipListPage*>(app_->navigator()->currentPage());
    clipList().folders = {Folder(1, QStringLiteral("Work"), 0),
                          Folder(2, QStringLiteral("Home"), 1)};
  }
  ~Screens() {
    for (QWidget* popup : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(popup) && popup->isVisible()) popup->close();
    settle();
    app_.reset();
    // Nothing may be left on its way to the fake host as it goes.
    EXPECT_TRUE(backend_.waitForWatcherStopped());
  }

  QWidget* window() { return app_.get(); }
  ClipListPageState& clipList() { return clipListPage_->state(); }
  SettingPage* settings() {
    if (!dynamic_cast<SettingPage*>(app_->navigator()->currentPage()))
      EXPECT_TRUE(app_->navigator()->pushNamed(QStringLiteral("setting")));
    settle();
    return dynamic_cast<SettingPage*>(app_->navigator()->currentPage());
  }
  QMenu* menu(const QString& name) {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->objectName() == name)
        return menu;
    return nullptr;
  }

  const Folder work{1, QStringLiteral("Work"), 0};
  const Clip linkClip{Clip::Fields{
      .content = QStringLiteral("see https://example.org now"), .priority = 10, .folderId = 1}};

 private:
  test::FakeEngine engine_;
  test::FakeHost host_;
  test::ClipListBackend backend_{host_};
  std::unique_ptr<QuilletApp> app_;
  ClipListPage* clipListPage_ = nullptr;
};

struct Surface {
  const char* name;
  std::function<Drawn(Screens&)> draw;
};

const Surface kSurfaces[] = {
    {"FolderOptionsDialog",
     [](Screens& s) {
       s.clipList().showFolderOptions(s.work);
       return drawnDialog(s.window());
     }},
    {"RenameFolderDialog",
     [](Screens& s) {
       s.clipList().showRenameFolderDialog(s.work);
       return drawnDialog(s.window());
     }},
    {"ClearAllDialog",
     [](Screens& s) {
       s.clipList().clearAll();
       return drawnDialog(s.window());
     }},
    {"MoveToFolderDialog",
     [](Screens& s) {
       s.clipList().showMoveToFolderDialog(s.linkClip);
       return drawnDialog(s.window());
     }},
    {"MainMenu", [](Screens& s) { return drawnMenu(s.menu(QStringLiteral("mainMenu"))); }},
    {"ClipContextMenu",
     [](Screens& s) {
       s.clipList().showContextMenu(QPoint(40, 80), s.linkClip, 0);
       return drawnMenu(s.menu(QStringLiteral("clipContextMenu")));
     }},
    {"SignInReminderDialog",
     [](Screens& s) {
       s.settings()->state()->remindSignInDialog();
       return drawnDialog(s.window());
     }},
    {"ManageAccountDialog",
     [](Screens& s) {
       (new UserExitDialog(nullptr, nullptr, nullptr, s.settings()))->open();
       return drawnDialog(s.window());
     }},
    {"DeleteAccountDialog",
     [](Screens& s) {
       UserExitDialog::showDeleteAccountDialog(nullptr, nullptr, nullptr, s.settings(), nullptr);
       return drawnDialog(s.window());
     }},
    {"ItemClickChoices",
     [](Screens& s) {
       return drawnPopup(s.settings()->findChild<QComboBox*>(QStringLiteral("itemClickBox")));
     }},
};

class ReadableLabelsTest : public testing::TestWithParam<std::tuple<Surface, Language>> {};

TEST_P(ReadableLabelsTest, EveryLabelStandsOutFromItsBackgroundAndShowsWhole) {
  Screens screens(std::get<Language>(GetParam()));
  const Drawn drawn = std::get<Surface>(GetParam()).draw(screens);
  ASSERT_FALSE(drawn.labels.isEmpty());
  drawn.picture.save(
      QString("/tmp/dlgshots/") +
      QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name())
          .replace('/', '_') +
      ".png");
  for (const Label& label : drawn.labels) {
    SCOPED_TRACE(testing::Message()
                 << '"' << label.text.toStdString() << "\" at " << label.rect.x() << ','
                 << label.rect.y() << ' ' << label.rect.width() << 'x' << label.rect.height());
    // 2:1 and more: the lightest texts of the screens (the grey "Cancel",
    // 2.6:1 on white) pass; a label in its card's colour (1:1) or a faint
    // tint of it does not.
    EXPECT_GE(inkContrast(drawn.picture, label.rect), 2.0);
    EXPECT_TRUE(label.cut.isEmpty()) << "cut off: it " << label.cut.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(DialogsAndMenus, ReadableLabelsTest,
                         testing::Combine(testing::ValuesIn(kSurfaces),
                                          testing::ValuesIn(kLanguages)),
                         [](const testing::TestParamInfo<std::tuple<Surface, Language>>& info) {
                           return std::string(std::get<Surface>(info.param).name) + '_' +
                                  std::get<Language>(info.param).name;
                         });

}  // namespace
}  // namespace quillet
