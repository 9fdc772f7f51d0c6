/*
 * Measures one clip row: the constructor places every piece in left-to-right coordinates through
 * layoutText() or layoutImage(). It then centres the content against the end slot and mirrors
 * everything for right-to-left rows. paint() and partAt() only read these rectangles afterwards,
 * so nothing is measured while painting or hit-testing. displayText() keeps the decoding of huge
 * texts down to a short prefix. Pieces a row lacks, such as the pin, the thumbnail or the size,
 * stay as null rectangles, and paint(), partAt() and the centring skip them.
 */
#include "app/ui/clip_list/clip_row_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "app/ui/clip_list/clip_date_format.h"
#include "app/ui/clip_list/clip_links.h"
#include "app/ui/clip_list/clip_tags.h"
#include "app/ui/clip_list/clip_thumbnail_painter.h"
#include "app/ui/support/icon_set.h"
#include "app/util/url_helper.h"

namespace quillet {
namespace {

constexpr int kContentLines = 3;
constexpr qreal kTitleGap = 2;
constexpr qreal kDateGap = 4;
constexpr qreal kTagsGap = 8;
constexpr qreal kChipSpacing = 4;
constexpr qreal kChipPaddingX = 6;
constexpr qreal kChipPaddingY = 2;
constexpr qreal kChipRadius = 4;
constexpr qreal kPinGap = 6;
constexpr qreal kImageGap = 12;
constexpr qreal kImageLineGap = 3;
// A single line (a title, a tag) longer than this is cut before it is
// measured: no row is wide enough to show more of it.
constexpr qsizetype kSingleLineCharacters = 1000;
const QChar kEllipsis(0x2026);

// The characters of `decoded` as a row shows them (see displayText()).
DisplayText displayCharacters(QStringView decoded, qsizetype maxCharacters, int maxLines) {
  DisplayText shown;
  shown.text.reserve(std::min(decoded.size(), maxCharacters));
  int lines = 1;
  qsizetype i = 0;
  for (; i < decoded.size() && shown.text.size() < maxCharacters; ++i) {
    QChar c = decoded[i];
    // For CR LF the CR is the character handled and the LF is stepped over, so "a\r\nb" gives "a",
    // one line separator, "b".
    if (c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n') ++i;
    if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      // Stops before the maxLines-th break, so the result holds at most maxLines lines. layoutText
      // passes 4, so a fourth line tells it there is more than three lines show.
      if (lines == maxLines) break;
      ++lines;
      shown.text.append(QChar(QChar::LineSeparator));
    } else if (c.category() == QChar::Other_Control && c != u'\t') {
      shown.text.append(QChar(QChar::ReplacementCharacter));
    } else {
      shown.text.append(c);
    }
  }
  // Never end on half of a surrogate pair.
  if (!shown.text.isEmpty() && shown.text.back().isHighSurrogate()) shown.text.chop(1);
  // The loop stopped early (character limit or line limit), so some of the text is left out.
  shown.cut = i < decoded.size();
  return shown;
}

// A text shown on one line: line breaks and control characters made visible
// as spaces and U+FFFD, cut before it is measured.
QString singleLine(const QString& text) {
  // The line limit equals the character limit, so only the 1000 characters end the text; each
  // break then becomes a space.
  QString line = displayCharacters(text, kSingleLineCharacters, int(kSingleLineCharacters)).text;
  return line.replace(QChar::LineSeparator, u' ');
}

QString elided(const QString& text, const QFont& font, qreal width) {
  return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

Qt::Alignment startAlignment(Qt::LayoutDirection direction) {
  return (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

std::optional<QString> clipLink(const Clip& clip) {
  if (clip.isImage()) return std::nullopt;
  return UrlHelper::extractUrl(clip.content());
}

DisplayText displayText(QByteArrayView utf8, qsizetype maxCharacters, int maxLines) {
  // Every character takes at most four bytes, so this prefix holds more
  // characters than are wanted, whatever the text.
  const qsizetype prefixBytes = std::min(utf8.size(), maxCharacters * 4 + 4);
  DisplayText shown =
      displayCharacters(QString::fromUtf8(utf8.first(prefixBytes)), maxCharacters, maxLines);
  // Bytes beyond the prefix also count as left out, even when the decoded prefix was not cut.
  shown.cut = shown.cut || prefixBytes < utf8.size();
  return shown;
}

ClipRowLayout::ClipRowLayout(const Clip& clip, int width, bool showsDoneMark,
                             const ClipRowContext& context)
    : width_(width), showsDoneMark_(showsDoneMark), direction_(context.direction) {
  const int slot = showsDoneMark ? kDoneMarkSize : kCopyButtonSize;
  const qreal x = kSidePadding;
  // For example, width 400 with the copy button gives 400 − 36 − 10 − 20 = 334. Very narrow rows
  // are kept at 1 so the layout never gets a width of zero or less.
  const qreal contentWidth = std::max<qreal>(1, width - 2 * kSidePadding - kEndGap - slot);
  const qreal contentHeight = clip.isImage() ? layoutImage(clip, x, contentWidth, context)
                                             : layoutText(clip, x, contentWidth, context);
  const qreal innerHeight = std::max<qreal>(contentHeight, slot);
  // Example: content 60 and slot 20 give inner 60 and a row height of 60 + 24 = 84. Content 15
  // gives inner 20, so the height is 44.
  height_ = int(std::ceil(innerHeight)) + 2 * kVerticalPadding;
  // Content and end slot are centred on the inner height.
  const qreal shift = (innerHeight - contentHeight) / 2;
  if (shift > 0) {
    auto move = [shift](QRectF& r) {
      // Null rectangles stay where they are, so they remain null and the isNull() checks in
      // paint() and partAt() still see them as absent.
      if (!r.isNull()) r.translate(0, shift);
    };
    if (title_) move(title_->rect);
    for (TextPiece& line : content_) move(line.rect);
    for (TextPiece& chip : chips_) move(chip.rect);
    move(contentRect_);
    move(date_.rect);
    move(size_.rect);
    move(pin_);
    move(thumbnail_);
  }
  endSlot_ =
      QRectF(width - kSidePadding - slot, kVerticalPadding + (innerHeight - slot) / 2, slot, slot);
  // Mirroring runs last, after every piece, including the end slot, has its left-to-right place.
  if (direction_ == Qt::RightToLeft) mirror();
}

qreal ClipRowLayout::layoutText(const Clip& clip, qreal x, qreal width,
                                const ClipRowContext& context) {
  const ClipRowStyle& style = context.style;
  // y runs in row coordinates from the top padding; the function returns the content's height by
  // taking that padding off again.
  qreal y = kVerticalPadding;
  if (const std::optional<QString> title = clip.title(); title && !title->isEmpty()) {
    const QString text = elided(singleLine(*title), style.title, width);
    const qreal height = QFontMetricsF(style.title).height();
    title_ = TextPiece{text, QRectF(x, y, width, height)};
    y += height + kTitleGap;
  }

  // The content: only its start, enough for three lines of this width (a
  // character is never narrower than a pixel).
  const QByteArrayView utf8 = clip.contentUtf8().value_or(QByteArrayView());
  // At most one character per pixel per line, plus a few: width 334 gives 334 × 3 + 16 = 1018
  // characters.
  const qsizetype maxCharacters = qsizetype(width) * kContentLines + 16;
  const DisplayText shown = displayText(utf8, maxCharacters, kContentLines + 1);
  // The link anywhere in the text, as the context menu finds it, not only in
  // the start that is shown.
  hasLink_ = context.links ? context.links->hasLink(clip) : UrlHelper::hasUrl(utf8);
  QFont font = style.text;
  font.setUnderline(hasLink_);
  const QFontMetricsF metrics(font);
  QTextLayout layout(shown.text, font);
  QTextOption option(startAlignment(context.direction));
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(context.direction);
  layout.setTextOption(option);
  layout.beginLayout();
  const qreal top = y;
  int shownLines = 0;
  bool more = false;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // A fourth line is not kept; its existence only marks the text as longer than three lines.
    if (shownLines == kContentLines) {
      more = true;
      break;
    }
    line.setLineWidth(width);
    QString text = shown.text.mid(line.textStart(), line.textLength());
    while (!text.isEmpty() && text.back() == QChar::LineSeparator) text.chop(1);
    content_.push_back({text, QRectF(x, y, width, metrics.height())});
    y += metrics.height();
    ++shownLines;
  }
  layout.endLayout();
  // An empty text still gets one blank line, so the row keeps a line's height and a content
  // rectangle.
  if (content_.empty()) {
    content_.push_back({QString(), QRectF(x, y, width, metrics.height())});
    y += metrics.height();
  }
  if (more || shown.cut) {
    QString& last = content_.back().text;
    // The ellipsis is added if it fits. Otherwise the doubled ellipsis makes the string too wide,
    // so elidedText() must cut it, and the line ends in an ellipsis.
    last = metrics.horizontalAdvance(last + kEllipsis) <= width
               ? last + kEllipsis
               : metrics.elidedText(last + kEllipsis + kEllipsis, Qt::ElideRight, width);
  }
  qreal widest = 0;
  for (const TextPiece& line : content_)
    widest = std::max(widest, metrics.horizontalAdvance(line.text));
  // The rectangle is only as wide as the widest line, so partAt() treats a tap beside a short text
  // as the inner area, not the content.
  contentRect_ = QRectF(x, top, std::min(widest, width), y - top);

  y += kDateGap;
  y = layoutDateLine(clip, x, y, context);

  const QStringList tags = parseTags(clip.tags());
  // The chip area is keyed on the raw tags text being non-empty, but chips come from the parsed
  // list.
  if (const std::optional<QString> text = clip.tags(); text && !text->isEmpty()) {
    y += kTagsGap;
    const QFontMetricsF chipMetrics(style.chip);
    const qreal chipHeight = chipMetrics.height() + 2 * kChipPaddingY;
    qreal cx = x;
    qreal rowTop = y;
    for (const QString& tag : tags) {
      const QString label = elided(singleLine(tag), style.chip, width - 2 * kChipPaddingX);
      const qreal chipWidth =
          std::min(width, chipMetrics.horizontalAdvance(label) + 2 * kChipPaddingX);
      // A chip wraps to a new chip row only if it is not the first on its row. A chip that is
      // alone is already capped at the full width.
      if (cx > x && cx + chipWidth > x + width) {
        cx = x;
        rowTop += chipHeight + kChipSpacing;
      }
      chips_.push_back({label, QRectF(cx, rowTop, chipWidth, chipHeight)});
      cx += chipWidth + kChipSpacing;
    }
    // A tags text of separators only shows no chips and takes no line.
    y = chips_.empty() ? y : rowTop + chipHeight;
  }
  return y - kVerticalPadding;
}

qreal ClipRowLayout::layoutImage(const Clip& clip, qreal x, qreal width,
                                 const ClipRowContext& context) {
  const ClipRowStyle& style = context.style;
  thumbnail_ = QRectF(x, kVerticalPadding, kThumbnailSize, kThumbnailSize);
  const qreal columnX = x + kThumbnailSize + kImageGap;
  const qreal columnWidth = std::max<qreal>(1, width - kThumbnailSize - kImageGap);
  const QFontMetricsF titleMetrics(style.title);
  const QFontMetricsF smallMetrics(style.small);
  const qreal columnHeight = titleMetrics.height() + kImageLineGap + smallMetrics.height() +
                             kImageLineGap + std::max<qreal>(smallMetrics.height(), kPinSize);
  // A column shorter than the thumbnail is centred against it; a taller one starts at the top.
  qreal y = kVerticalPadding + std::max<qreal>(0, (kThumbnailSize - columnHeight) / 2);

  const std::optional<QString> title = clip.title();
  const QString titleText = title && !title->isEmpty() ? singleLine(*title) : context.imageLabel;
  title_ = TextPiece{elided(titleText, style.title, columnWidth),
                     QRectF(columnX, y, columnWidth, titleMetrics.height())};
  y += titleMetrics.height() + kImageLineGap;

  const std::optional<qint64> w = clip.imageWidth();
  const std::optional<qint64> h = clip.imageHeight();
  // Without both dimensions, the size line shows the image label too.
  const QString sizeText = w && h ? QStringLiteral("%1 × %2").arg(*w).arg(*h) : context.imageLabel;
  size_ = TextPiece{elided(sizeText, style.small, columnWidth),
                    QRectF(columnX, y, columnWidth, smallMetrics.height())};
  y += smallMetrics.height() + kImageLineGap;
  y = layoutDateLine(clip, columnX, y, context);
  // An image row is never shorter than its thumbnail.
  return std::max<qreal>(kThumbnailSize, y - kVerticalPadding);
}

qreal ClipRowLayout::layoutDateLine(const Clip& clip, qreal x, qreal y,
                                    const ClipRowContext& context) {
  const QFontMetricsF metrics(context.style.small);
  // Only priority 1 counts as pinned and gets the pin mark.
  const bool pinned = clip.priority() == 1;
  const qreal height = std::max<qreal>(metrics.height(), pinned ? kPinSize : 0);
  // A missing timestamp is formatted as 0.
  const QString text = context.dates.format(clip.timestamp().value_or(0));
  const qreal textWidth = metrics.horizontalAdvance(text);
  date_ = TextPiece{text, QRectF(x, y, textWidth, height)};
  if (pinned)
    pin_ = QRectF(x + textWidth + kPinGap, y + (height - kPinSize) / 2, kPinSize, kPinSize);
  return y + height;
}

void ClipRowLayout::mirror() {
  auto flip = [this](QRectF& r) {
    // Reflects across the row: width 400 and a rect from x 18 to 118 give a left edge of 400 − 118
    // = 282.
    if (!r.isNull()) r.moveLeft(width_ - r.right());
  };
  if (title_) flip(title_->rect);
  for (TextPiece& line : content_) flip(line.rect);
  for (TextPiece& chip : chips_) flip(chip.rect);
  // The content lines span the column; their text sits at its right edge.
  if (!contentRect_.isNull()) contentRect_.moveRight(width_ - kSidePadding);
  flip(date_.rect);
  flip(size_.rect);
  flip(pin_);
  flip(thumbnail_);
  flip(endSlot_);
}

ClipRowLayout::Part ClipRowLayout::partAt(QPointF point) const {
  // The row's own coordinates, as paint() uses them; anything outside 0..width and 0..height is
  // kOutside.
  if (point.x() < 0 || point.y() < 0 || point.x() >= width_ || point.y() >= height_)
    return Part::kOutside;
  if (!innerRect().contains(point)) return Part::kPadding;
  // The order decides overlaps: the copy button first, then the thumbnail, pin and content. With
  // the done mark shown, its slot is just inner area.
  if (!showsDoneMark_ && endSlot_.contains(point)) return Part::kCopyButton;
  if (thumbnail_.contains(point)) return Part::kThumbnail;
  if (pin_.contains(point)) return Part::kPinMark;
  // Only contentRect counts, not the title or chips, so kLink covers just the drawn content lines.
  if (contentRect_.contains(point)) return hasLink_ ? Part::kLink : Part::kPlainText;
  return Part::kInner;
}

QRectF ClipRowLayout::innerRect() const {
  return QRectF(kSidePadding, kVerticalPadding, width_ - 2 * kSidePadding,
                height_ - 2 * kVerticalPadding);
}

QStringList ClipRowLayout::contentLines() const {
  QStringList lines;
  for (const TextPiece& line : content_) lines.append(line.text);
  return lines;
}

QStringList ClipRowLayout::chips() const {
  QStringList texts;
  for (const TextPiece& chip : chips_) texts.append(chip.text);
  return texts;
}

void ClipRowLayout::paint(QPainter* painter, const Clip& clip, const ClipRowStyle& style,
                          bool hovered, const QImage& doneFrame,
                          ClipThumbnailPainter& thumbnails) const {
  painter->save();
  // The hover fill covers the whole row, padding included.
  if (hovered) painter->fillRect(QRectF(0, 0, width_, height_), style.hoverBackground);
  const Qt::Alignment align = startAlignment(direction_);
  painter->setLayoutDirection(direction_);
  painter->setPen(style.textColour);
  if (title_) {
    painter->setFont(style.title);
    painter->drawText(title_->rect, align | Qt::TextSingleLine, title_->text);
  }
  // Only image rows have a thumbnail rectangle; text rows draw their content lines instead.
  if (!thumbnail_.isNull()) {
    thumbnails.paint(painter, thumbnail_, clip, style);
  } else {
    QFont font = style.text;
    font.setUnderline(hasLink_);
    painter->setFont(font);
    for (const TextPiece& line : content_)
      painter->drawText(line.rect, align | Qt::TextSingleLine, line.text);
  }
  painter->setFont(style.small);
  painter->setPen(style.mutedColour);
  // Only image rows have a size line.
  if (!size_.rect.isNull()) painter->drawText(size_.rect, align | Qt::TextSingleLine, size_.text);
  painter->drawText(date_.rect, align | Qt::TextSingleLine, date_.text);
  if (!pin_.isNull())
    paintIcon(painter, pin_, Icon::filled(QStringLiteral("thumbtack")), style.iconColour);
  if (!chips_.empty()) {
    // Antialiasing is for the rounded chip corners; the save/restore around paint() keeps it from
    // leaking out.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(style.chip);
    for (const TextPiece& chip : chips_) {
      QPainterPath path;
      path.addRoundedRect(chip.rect, kChipRadius, kChipRadius);
      painter->fillPath(path, style.chipBackground);
      painter->setPen(style.textColour);
      painter->drawText(chip.rect, Qt::AlignCenter | Qt::TextSingleLine, chip.text);
    }
  }
  if (showsDoneMark_) {
    // The frame is scaled into the 22-pixel slot; before the first frame, the slot stays empty.
    if (!doneFrame.isNull()) painter->drawImage(endSlot_, doneFrame);
  } else {
    paintIcon(painter, endSlot_, Icon::outline(QStringLiteral("copy")), style.iconColour);
  }
  painter->restore();
}

}  // namespace quillet
