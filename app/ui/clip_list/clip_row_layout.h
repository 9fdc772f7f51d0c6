// ClipRowLayout: where everything of one clip row goes, measured once for a
// clip and a width, then painted and hit-tested as often as needed.
//
// A row has 18 pixels of padding at the sides and 12 at the top and bottom.
// Inside it, the content (text or image details) takes the width left beside
// the end slot (10 pixels of gap, then the 20-pixel copy button or the
// 22-pixel done mark), both centred vertically.
//
// A text row: the title (one semibold line, when not empty) and a 2-pixel
// gap; the content, at most three lines with an ellipsis (underlined when it
// holds a link); a 4-pixel gap and the date line; and, when the tags text is
// not empty, an 8-pixel gap and the tag chips, wrapping, 4 pixels apart.
// An image row: the 72-pixel thumbnail, a 12-pixel gap, then the title (or
// the image label), the size "W × H" (or the image label) and the date line,
// 3 pixels apart.
//
// Only the start of a long text is laid out: at most what three lines of the
// row's width can show, and never past its third line break, so a row of a
// 10 MB text costs what a row of a short one does. Its link is looked for in
// the whole text, by the rule of the clip's context menu (clipLink()), with a
// pass over the bytes that decodes only what lies around a link's start; a
// text too long for that pass on the event loop is looked through on a
// worker (clip_links.h).
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/model/clip.h"
#include "app/ui/clip_list/clip_row_style.h"

class QPainter;

namespace quillet {

class ClipDateFormat;
class ClipLinks;
class ClipThumbnailPainter;

// What a row needs besides the clip.
struct ClipRowContext {
  const ClipRowStyle& style;
  const ClipDateFormat& dates;
  QString imageLabel;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  // Whether a text holds a link; without it, every text is looked through
  // at once, however long.
  ClipLinks* links = nullptr;
};

class ClipRowLayout {
 public:
  static constexpr int kSidePadding = 18;
  static constexpr int kVerticalPadding = 12;
  static constexpr int kEndGap = 10;
  static constexpr int kCopyButtonSize = 20;
  static constexpr int kDoneMarkSize = 22;
  static constexpr int kThumbnailSize = 72;
  static constexpr int kPinSize = 13;

  // What lies under a point of the row.
  enum class Part {
    kOutside,
    kPadding,     // the row's padding: taps reach the row, no hover
    kInner,       // the inner area: hover, hand cursor, the row's tap
    kPlainText,   // content text without a link: the row's tap, arrow cursor
    kLink,        // content text with a link: opens it
    kCopyButton,  // copies the clip
    kThumbnail,   // opens the preview
    kPinMark,     // shows the "pinned" tooltip; otherwise as kInner
  };

  ClipRowLayout() = default;
  // `showsDoneMark`: the end slot holds the done mark, not the copy button.
  ClipRowLayout(const Clip& clip, int width, bool showsDoneMark, const ClipRowContext& context);

  int width() const { return width_; }
  int height() const { return height_; }
  bool showsDoneMark() const { return showsDoneMark_; }
  // Whether the content holds a web link (clipLink() gives it): the content
  // is underlined and a tap on it opens the link.
  bool hasLink() const { return hasLink_; }

  Part partAt(QPointF point) const;
  QRectF innerRect() const;
  QRectF endSlotRect() const { return endSlot_; }
  QRectF thumbnailRect() const { return thumbnail_; }
  QRectF pinRect() const { return pin_; }
  QRectF contentRect() const { return contentRect_; }

  // What the row shows, for tests and accessibility.
  QString titleText() const { return title_ ? title_->text : QString(); }
  QStringList contentLines() const;
  QString dateText() const { return date_.text; }
  QString sizeText() const { return size_.text; }
  QStringList chips() const;
  bool hasPinMark() const { return !pin_.isNull(); }

  // Paints the row with its top-left corner at the painter's origin.
  // `doneFrame` is the done mark's current frame (null before the first).
  void paint(QPainter* painter, const Clip& clip, const ClipRowStyle& style, bool hovered,
             const QImage& doneFrame, ClipThumbnailPainter& thumbnails) const;

 private:
  struct TextPiece {
    QString text;
    QRectF rect;
  };
  qreal layoutText(const Clip& clip, qreal x, qreal width, const ClipRowContext& context);
  qreal layoutImage(const Clip& clip, qreal x, qreal width, const ClipRowContext& context);
  qreal layoutDateLine(const Clip& clip, qreal x, qreal y, const ClipRowContext& context);
  void mirror();

  int width_ = 0;
  int height_ = 0;
  bool showsDoneMark_ = false;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  bool hasLink_ = false;
  std::optional<TextPiece> title_;
  std::vector<TextPiece> content_;
  QRectF contentRect_;
  TextPiece date_;
  TextPiece size_;
  QRectF pin_;
  std::vector<TextPiece> chips_;
  QRectF thumbnail_;
  QRectF endSlot_;
};

// The web link of a clip, the one a tap on its row's content and its context
// menu's "Open Link" open: none for an image, else the link that
// UrlHelper::extractUrl() finds in the whole content.
std::optional<QString> clipLink(const Clip& clip);

// The start of a text as a row shows it: line breaks (CR, LF, CR LF) made
// line separators, NUL and other control characters but tab shown as U+FFFD,
// cut after `maxCharacters` characters or before the text after its
// `maxLines`-th line break. `cut` tells whether anything was left out.
struct DisplayText {
  QString text;
  bool cut = false;
};
DisplayText displayText(QByteArrayView utf8, qsizetype maxCharacters, int maxLines);

}  // namespace quillet
