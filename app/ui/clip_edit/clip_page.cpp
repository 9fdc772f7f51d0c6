/*
 * Builds the clip edit page: a bar with a close button, a one-line title field, a divider and a
 * plain-text content field, all backed by a ClipPageState. Title edits go straight to the state.
 * Content edits are followed by a ShownText fed from the document's contentsChange, and the state
 * reads the content only through a source that gives ShownText's restored text. Texts, fonts and
 * the close icon are set by applyScope(), which runs again on show, on reparenting and on each
 * change of the followed UiScope. The destructor starts the save without waiting for it.
 */
#include "app/ui/clip_edit/clip_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/l10n/app_localizations.h"
#include "app/ui/clip_edit/clip_page_state.h"
#include "app/ui/clip_edit/shown_text.h"
#include "app/ui/support/divider.h"
#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/navigator.h"
#include "app/ui/support/theme.h"
#include "app/ui/support/ui_scope.h"
#include "app/util/logger.h"
#include "core/task.h"

namespace quillet {

namespace {

constexpr int kTopBarHeight = 56;
// The pixel size passed to Theme::font() for both fields.
constexpr int kFieldPixelSize = 16;
// Both fields use this inset: the title through its text margins, where the left one is two pixels
// smaller, and the content through its document margin.
constexpr int kSideMargin = 16;

}  // namespace

ClipPage::ClipPage(std::shared_ptr<Database> database, Clip clip, QWidget* parent)
    : QWidget(parent), state_(new ClipPageState(std::move(database), std::move(clip), this)) {
  setAutoFillBackground(true);
  // The page itself takes the focus when it opens, so that neither field does.
  setFocusPolicy(Qt::ClickFocus);

  auto* bar = new QWidget(this);
  bar->setFixedHeight(kTopBarHeight);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(4, 0, 4, 0);
  close_ = new QToolButton(bar);
  close_->setObjectName(QStringLiteral("closeButton"));
  close_->setAutoRaise(true);
  close_->setFixedSize(48, 48);
  // TabFocus only, so a click on the button does not take the focus from a field.
  close_->setFocusPolicy(Qt::TabFocus);
  barRow->addWidget(close_);
  barRow->addStretch();

  title_ = new QLineEdit(state_->title(), this);
  title_->setFrame(false);
  title_->setTextMargins(kSideMargin - 2, 8, kSideMargin, 8);
  content_ = new QPlainTextEdit(this);
  content_->setFrameShape(QFrame::NoFrame);
  // The field keeps lines apart without their endings; `shown` follows the
  // field's edits and gives back the clip's own wherever the user did not
  // touch them (shown_text.h).
  auto shown = std::make_shared<ShownText>(state_->content());
  content_->setPlainText(shown->shown());
  content_->document()->setDocumentMargin(kSideMargin);
  content_->setTabChangesFocus(false);
  // Opened at the top of the text, not at its end.
  content_->moveCursor(QTextCursor::Start);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addWidget(title_);
  column->addWidget(new Divider(this));
  column->addWidget(content_, 1);

  connect(close_, &QToolButton::clicked, this, &ClipPage::close);
  connect(title_, &QLineEdit::textEdited, state_, &ClipPageState::setTitle);
  connect(title_, &QLineEdit::returnPressed, content_,
          [this] { content_->setFocus(Qt::TabFocusReason); });
  // Connected after setPlainText(), so the initial fill is not reported to `shown` as an edit.
  connect(content_->document(), &QTextDocument::contentsChange, this,
          [document = content_->document(), shown](int position, int removed, int added) {
            // The document counts the end of its last paragraph too, which
            // its text does not hold.
            const int last = document->characterCount() - 1;
            // contentsChange gives only counts, so the added text is read back from the document
            // after the change. Both ends are kept at or below `last` so the cursor stays inside
            // the text. For example, typing "c" at the end of "ab" gives position 2 and added 1;
            // after the change last is 3, so the cursor selects 2..3 and reads "c". selectedText()
            // gives paragraph breaks as U+2029, the form ShownText expects.
            const int start = std::min(position, last);
            QTextCursor cursor(document);
            cursor.setPosition(start);
            cursor.setPosition(std::clamp(position + added, start, last), QTextCursor::KeepAnchor);
            shown->edit(position, removed, cursor.selectedText());
          });
  // Read only when the state needs the content. In the destructor, save() calls this before Qt
  // deletes the field, so the captured document pointer is still valid then.
  state_->setContentSource([document = content_->document(), shown = std::move(shown)] {
    return shown->restore(document->toRawText());
  });
  connect(content_, &QPlainTextEdit::textChanged, this, [this] {
    // Subtracts one for the closing paragraph end, the same count that is used for `last` above.
    appLogger().debug(QStringLiteral("Clip page: content now %1 characters")
                          .arg(content_->document()->characterCount() - 1));
  });
  connect(content_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    const QTextCursor cursor = content_->textCursor();
    appLogger().debug(QStringLiteral("Clip page: content selection %1-%2")
                          .arg(cursor.selectionStart())
                          .arg(cursor.selectionEnd()));
  });
  // Applied once here. The scope may be found only once the page has a parent, which is why
  // showEvent() and changeEvent() apply it again.
  applyScope();
}

ClipPage::~ClipPage() {
  // The page is gone from the screen by now: this is where it saves.
  detach(state_->save());
}

void ClipPage::close() {
  // Without a navigator, or with nothing to pop back to, the button does nothing.
  if (Navigator* navigator = Navigator::of(this); navigator != nullptr && navigator->canPop())
    navigator->pop();
}

void ClipPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // followedScope_ makes sure that showing the page again under the same scope does not connect
  // applyScope() a second time.
  if (UiScope* scope = UiScope::of(this); scope != nullptr && scope != followedScope_) {
    followedScope_ = scope;
    connect(scope, &UiScope::changed, this, &ClipPage::applyScope);
  }
  applyScope();
  // The page takes the focus itself (its policy is ClickFocus), so neither field has it when the
  // page opens.
  setFocus(Qt::OtherFocusReason);
}

void ClipPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The theme and localizations are looked up through the parent chain, so a new parent may change
  // them.
  if (event->type() == QEvent::ParentChange) applyScope();
}

void ClipPage::applyScope() {
  const Theme& theme = Theme::of(this);
  title_->setPlaceholderText(UiScope::localizationsOf(this).titleOptional());
  title_->setFont(theme.font(font(), kFieldPixelSize, QFont::DemiBold));
  content_->setFont(theme.font(font(), kFieldPixelSize));
  // A default of 24 is used when the icon theme sets no size. The same value sizes both the
  // button's icon and the pixmap.
  const qreal iconSize = iconThemeOf(this).size.value_or(24);
  close_->setIconSize(QSize(int(iconSize), int(iconSize)));
  close_->setIcon(QIcon(iconPixmap(Icon::outline(QStringLiteral("x")), iconSize,
                                   iconThemeOf(this).colour.value_or(theme.appBarForeground),
                                   devicePixelRatioF())));
}

}  // namespace quillet
