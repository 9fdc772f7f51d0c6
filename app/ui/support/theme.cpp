/*
 * Builds the themes of the root applications and turns a theme into Qt's palette and font. Each
 * preset starts from sharedDefaults(), which fills the sizes, the dialog's barrier and shadow, and
 * the settings and clip-list roles; the preset then overwrites its colours, so a field it does not
 * set keeps the shared value or the struct's default. Theme::of() finds the theme of a widget's
 * UiScope and otherwise hands out one toolkit default built on first use. applyTo() sets palette()
 * and font() on a root, whose children inherit them.
 */
#include "app/ui/support/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>

#include "app/ui/support/ui_scope.h"

namespace quillet {

namespace {

// A QColor built from a QRgb ignores its alpha byte and is opaque, so the alpha is set separately:
// rgb(0x000000, 138) is black at alpha 138 of 255.
QColor rgb(QRgb value, int alpha = 255) {
  QColor colour(value);
  colour.setAlpha(alpha);
  return colour;
}

const QColor kBlack = rgb(0x000000);
const QColor kWhite = rgb(0xFFFFFF);
// The grey of secondary texts, and of the barrier behind dialogs (black at
// 54 %), as most desktop toolkits draw them.
const QColor kGrey = rgb(0x9E9E9E);
const QColor kBarrier = rgb(0x000000, 138);

// The settings screen's look, the same in every root application.
SettingsTheme settingsTheme() {
  const QColor nearBlack = rgb(0x1C1C1E);
  const QColor grey = rgb(0x6E6E73);
  const QColor red = rgb(0xD83B32);
  SettingsTheme settings;
  settings.card = kWhite;
  settings.cardBorder = rgb(0xE3E3E6);
  settings.tile = rgb(0xF0F0F2);
  settings.tileIcon = grey;
  settings.title = nearBlack;
  settings.muted = grey;
  settings.ink = kBlack;
  settings.selectedTab = rgb(0xE8E8EA);
  settings.hoverTab = rgb(0x000000, 0x0F);
  settings.strip = rgb(0xEEEEF0);
  settings.buttonBorder = rgb(0xD8D8DC);
  settings.tintedButton = rgb(0xF0F0F2);
  settings.avatar = rgb(0xEEEEEE);
  settings.avatarIcon = rgb(0x606060);
  settings.reminderCancel = rgb(0x8E8E93);
  settings.reminderConfirm = kBlack;
  settings.dialogBackground = rgb(0xFBFBFC);
  settings.dialogBorder = rgb(0xC7C7CC);
  settings.dialogShadow = rgb(0x000000, 61);
  settings.dialogFocus = rgb(0x000000, 60);
  settings.dialogPressed = kBlack;
  // Each button's colours in DialogButtonColours order: background, label, border; a transparent
  // border draws none.
  settings.neutralButton = {rgb(0xE7E7E9), nearBlack, Qt::transparent};
  settings.primaryButton = {nearBlack, kWhite, Qt::transparent};
  settings.destructiveButton = {rgb(0xF3E8E7), red, rgb(0xE9C9C6)};
  settings.destructivePrimaryButton = {red, kWhite, Qt::transparent};
  settings.accountTile = rgb(0xE8E8EA);
  settings.danger = red;
  settings.dangerTile = rgb(0xF8E4E2);

  auto text = [](int pixelSize, QFont::Weight weight, QColor colour) {
    return SettingsText{pixelSize, weight, colour};
  };
  settings.heading = text(26, QFont::Bold, nearBlack);
  settings.sidebarTitle = text(15, QFont::DemiBold, nearBlack);
  settings.topBarTitle = text(17, QFont::DemiBold, nearBlack);
  settings.rowTitle = text(14, QFont::DemiBold, nearBlack);
  settings.subtitle = text(13, QFont::Normal, grey);
  settings.productName = text(22, QFont::Bold, nearBlack);
  settings.buttonLabel = text(13, QFont::DemiBold, nearBlack);
  settings.tabLabel = text(13, QFont::Medium, nearBlack);
  settings.selectedTabLabel = text(13, QFont::Bold, kBlack);
  settings.narrowTabLabel = text(12, QFont::Medium, nearBlack);
  settings.narrowSelectedTabLabel = text(12, QFont::Bold, kBlack);
  settings.listText = text(13, QFont::Normal, nearBlack);
  settings.dialogTitle = text(17, QFont::DemiBold, nearBlack);
  settings.dialogMessage = text(13, QFont::Normal, grey);
  // An invalid colour, so the label takes the colour of the button's kind.
  settings.dialogButton = text(13, QFont::Medium, QColor());
  return settings;
}

// The clip list's look. QuilletApp shows the screen; the other themes carry
// the same values so that its widgets look alike wherever they are drawn.
ClipListTheme clipListTheme() {
  ClipListTheme clipList;
  clipList.searchFill = rgb(0xEEEEEF);
  clipList.searchIcon = QColor(Qt::darkGray);
  clipList.searchTextPixelSize = 14;
  clipList.menuIcon = kBlack;
  clipList.menuBackground = kWhite;
  clipList.menuBorder = rgb(0xE1E3E6);
  clipList.menuSelected = rgb(0xEEEEEF);
  clipList.menuText = kBlack;
  clipList.selectedTabText = kWhite;
  clipList.tabOutline = rgb(0xBDBDBD);
  clipList.tabText = rgb(0x424242);
  clipList.tabTextPixelSize = 13;
  clipList.rowHover = rgb(0x000000, 0x0D);
  clipList.chipBackground = rgb(0x000000, 0x14);
  clipList.smallTextPixelSize = 12;
  clipList.chipTextPixelSize = 10;
  clipList.dismissAction = QColor(Qt::gray);
  clipList.destructiveAction = QColor(Qt::red);
  return clipList;
}

// What every theme shares before it sets its own colours.
Theme sharedDefaults() {
  // Fields not set here keep the defaults of the struct declarations, such as the dialog's radius
  // of 28 and standard density.
  Theme theme;
  theme.dividerThickness = 1;
  theme.textPixelSize = 14;
  theme.dialog.barrier = kBarrier;
  theme.dialog.shadow = rgb(0x000000, 60);
  theme.dialog.border = Qt::transparent;
  theme.placeholder = rgb(0xEEEEEE);
  theme.placeholderIcon = kGrey;
  // The settings and clip-list roles are the same in every preset because each preset takes them
  // from here and none overwrites them.
  theme.settings = settingsTheme();
  theme.clipList = clipListTheme();
  return theme;
}

}  // namespace

Theme Theme::toolkitDefault() {
  // The palette is read at call time: the theme takes the application palette of that moment, and
  // later palette changes do not reach a theme already built.
  const QPalette palette = QApplication::palette();
  Theme theme = sharedDefaults();
  // palette() then copies the base palette instead of laying this theme's colours over it.
  theme.ownPalette = false;
  theme.background = palette.color(QPalette::Window);
  theme.appBarBackground = palette.color(QPalette::Window);
  theme.appBarForeground = palette.color(QPalette::WindowText);
  theme.primary = palette.color(QPalette::Highlight);
  theme.onPrimary = palette.color(QPalette::HighlightedText);
  theme.secondary = palette.color(QPalette::Highlight);
  theme.error = rgb(0xB3261E);
  theme.onError = kWhite;
  theme.surface = palette.color(QPalette::Base);
  theme.onSurface = palette.color(QPalette::Text);
  theme.mutedText = palette.color(QPalette::PlaceholderText);
  theme.cursor = palette.color(QPalette::Text);
  theme.selection = palette.color(QPalette::Highlight);
  theme.selectedText = palette.color(QPalette::HighlightedText);
  theme.divider = palette.color(QPalette::Mid);
  theme.progressIndicator = palette.color(QPalette::Highlight);
  theme.focusMark = palette.color(QPalette::Highlight);
  // In SwitchColours order: thumb and track when on (highlighted text on highlight), thumb and
  // track when off (Mid on Base), the outlines on and off, a highlight tint at alpha 30 for the
  // disc, and a 20-pixel disc radius.
  theme.switches = {palette.color(QPalette::HighlightedText),
                    palette.color(QPalette::Highlight),
                    palette.color(QPalette::Mid),
                    palette.color(QPalette::Base),
                    palette.color(QPalette::Highlight),
                    palette.color(QPalette::Mid),
                    rgb(palette.color(QPalette::Highlight).rgb(), 30),
                    20};
  // Background, text, no content style of its own (the surrounding text style), elevation 6; the
  // shadow keeps its default.
  theme.snackBar = {rgb(0x313033), rgb(0xF4EFF4), std::nullopt, 6};
  theme.dialog.background = palette.color(QPalette::Window);
  theme.dialog.foreground = palette.color(QPalette::WindowText);
  return theme;
}

Theme Theme::quilletApp() {
  Theme theme = sharedDefaults();
  theme.background = rgb(0xF9F9F9);
  theme.appBarBackground = rgb(0xF9F9F9);
  theme.appBarForeground = kBlack;
  theme.primary = kWhite;
  theme.onPrimary = kBlack;
  theme.secondary = rgb(0x03DAC6);
  theme.error = rgb(0xB00020);
  theme.onError = kWhite;
  theme.surface = kWhite;
  theme.onSurface = kBlack;
  theme.mutedText = kGrey;
  theme.cursor = kBlack;
  theme.selection = rgb(0x000000, 30);
  theme.selectedText = kBlack;
  theme.divider = rgb(0xE1E3E6);
  // The primary colour is white, which a spinner on this background would
  // not show: progress is drawn in the text colour.
  theme.progressIndicator = kBlack;
  theme.focusMark = kBlack;
  // White thumb on a black track when on, black thumb on a white track when off, black outlines,
  // and a black disc at alpha 30 with a 16-pixel radius.
  theme.switches = {kWhite, kBlack, kBlack, kWhite, kBlack, kBlack, rgb(0x000000, 30), 16};
  // Snack bars on the inverse of the surface: black with white text.
  theme.snackBar = {kBlack, kWhite, std::nullopt, 6};
  theme.dialog.background = theme.surface;
  theme.dialog.foreground = theme.onSurface;
  return theme;
}

Theme Theme::quilletSettings() {
  Theme theme = sharedDefaults();
  const QColor surface = rgb(0xFBFBFC);
  const QColor onSurface = rgb(0x1B1C1C);
  theme.density = Density::kCompact;
  theme.background = surface;
  theme.appBarBackground = surface;
  theme.appBarForeground = onSurface;
  theme.primary = kBlack;
  theme.onPrimary = kWhite;
  theme.secondary = rgb(0x5E5E5E);
  theme.error = rgb(0xBA1A1A);
  theme.onError = kWhite;
  theme.surface = surface;
  theme.onSurface = onSurface;
  theme.mutedText = rgb(0x747878);
  theme.cursor = kBlack;
  theme.selection = rgb(0x000000, 102);
  theme.selectedText = onSurface;
  theme.divider = rgb(0xC4C7C7);
  theme.progressIndicator = kBlack;
  theme.focusMark = kBlack;
  theme.switches = {kWhite, kBlack,        rgb(0x747878),     rgb(0xE2E2E2),
                    kBlack, rgb(0x747878), rgb(0x000000, 30), 20};
  // A slightly translucent background (alpha 230), white text, a 12-pixel white content style
  // whose empty family list keeps the widget's font family, and elevation 4.
  theme.snackBar = {rgb(0x29292B, 230), kWhite, TextStyle{12, kWhite, {}}, 4};
  theme.dialog.background = surface;
  theme.dialog.foreground = onSurface;
  return theme;
}

const Theme& Theme::of(const QWidget* widget) {
  // The nearest UiScope's theme wins; a widget with none gets the fallback.
  if (const UiScope* scope = UiScope::of(widget)) return scope->theme();
  // Built once, on the first call without a scope, from the application palette of that moment;
  // every later such call returns the same object.
  static const Theme fallback = toolkitDefault();
  return fallback;
}

QPalette Theme::palette(const QPalette& base) const {
  QPalette palette = base;
  if (!ownPalette) {
    // Every colour set explicitly, so that the root shows Qt's own palette
    // rather than inheriting its container's.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto g = QPalette::ColorGroup(group);
        const auto r = QPalette::ColorRole(role);
        palette.setColor(g, r, base.color(g, r));
      }
    return palette;
  }
  // Only these roles are replaced; any other role keeps its value from base.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, background);
    palette.setColor(group, QPalette::Base, surface);
    palette.setColor(group, QPalette::AlternateBase, background);
    palette.setColor(group, QPalette::Button, surface);
    palette.setColor(group, QPalette::Highlight, selection);
    palette.setColor(group, QPalette::HighlightedText, selectedText);
    palette.setColor(group, QPalette::PlaceholderText, mutedText);
    // Tooltips are drawn inverted: the text colour as the fill, the surface colour as the text.
    palette.setColor(group, QPalette::ToolTipBase, onSurface);
    palette.setColor(group, QPalette::ToolTipText, surface);
    // The disabled group draws window, field and button text in mutedText; the other groups draw
    // window and button text in onSurface and field text in the cursor colour.
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? mutedText : onSurface;
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, disabled ? mutedText : cursor);
    palette.setColor(group, QPalette::ButtonText, text);
  }
  return palette;
}

QFont Theme::font(const QFont& base) const {
  // The theme's text size with the base font's own weight: a Medium base and a textPixelSize of 14
  // give a 14-pixel Medium font.
  return font(base, textPixelSize, QFont::Weight(base.weight()));
}

QFont Theme::font(const QFont& base, int pixelSize, QFont::Weight weight) const {
  QFont font = base;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  // With an empty list the base font's families stay as they are; otherwise the list becomes the
  // application font's resolved family followed by fontFamilies in order.
  if (!fontFamilies.isEmpty()) {
    // The first family stays the toolkit's own (the one it really draws
    // with, not an alias such as "Sans Serif", which the list after it would
    // take over); the list only adds fallbacks.
    QStringList families{QFontInfo(QApplication::font()).family()};
    families += fontFamilies;
    font.setFamilies(families);
  }
  return font;
}

void Theme::applyTo(QWidget* root) const {
  // Both start from the application's palette and font, not from the root's current ones, so
  // calling this again with another theme replaces the earlier one rather than layering on it.
  root->setPalette(palette(QApplication::palette()));
  root->setFont(font(QApplication::font()));
}

}  // namespace quillet
