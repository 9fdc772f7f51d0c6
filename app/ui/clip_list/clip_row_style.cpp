/*
 * Builds a ClipRowStyle from the widget's theme and font. Each font is the widget's own font
 * resized by the theme, and each colour and size is copied from the theme, so rows painted without
 * widgets need no theme lookups of their own.
 */
#include "app/ui/clip_list/clip_row_style.h"

#include <QWidget>

#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/theme.h"

namespace quillet {

ClipRowStyle ClipRowStyle::of(const QWidget* widget) {
  const Theme& theme = Theme::of(widget);
  const QFont base = widget->font();
  ClipRowStyle style;
  style.text = theme.font(base, theme.textPixelSize);
  style.title = theme.font(base, theme.textPixelSize, QFont::DemiBold);
  style.small = theme.font(base, theme.clipList.smallTextPixelSize);
  style.chip = theme.font(base, theme.clipList.chipTextPixelSize);
  style.textColour = theme.onSurface;
  style.mutedColour = theme.mutedText;
  // The icon theme's colour is used when it is set; otherwise icons take the same onSurface colour
  // as the text.
  style.iconColour = iconThemeOf(widget).colour.value_or(theme.onSurface);
  style.hoverBackground = theme.clipList.rowHover;
  style.chipBackground = theme.clipList.chipBackground;
  // As the image thumbnails draw theirs.
  style.placeholderBackground = theme.placeholder;
  style.placeholderIcon = theme.placeholderIcon;
  style.divider = theme.divider;
  style.dividerThickness = theme.dividerThickness;
  style.direction = widget->layoutDirection();
  return style;
}

}  // namespace quillet
