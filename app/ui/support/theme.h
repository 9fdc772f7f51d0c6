// Theme: the colours and sizes of one root application, in one place.
//
// Every root application (the start-up screen, QuilletApp, the settings-only
// application) has exactly one Theme. It is installed on the root widget with
// UiScope (ui_scope.h) and found from any widget inside with Theme::of(widget),
// so widgets take their colours and sizes from it instead of from literals:
//
//   const Theme& theme = Theme::of(this);
//   painter.fillRect(rect(), theme.background);
//   font.setPixelSize(theme.textPixelSize);
//
// Sizes are Qt device-independent pixels (96-dpi units), which are the app's
// logical pixels. applyTo() also sets the root's QPalette and QFont, so plain
// Qt widgets (labels, line edits, menus) follow the theme without help: the
// text cursor takes QPalette::Text, a selection QPalette::Highlight and
// QPalette::HighlightedText, the page background QPalette::Window.
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QStringList>

#include <optional>

class QWidget;

namespace quillet {

// The colours of a two-state switch (Switch, switch.h). The overlay is the
// disc drawn around the thumb while the pointer hovers or presses.
struct SwitchColours {
  QColor thumbOn;
  QColor trackOn;
  QColor thumbOff;
  QColor trackOff;
  QColor outlineOn;
  QColor outlineOff;
  QColor overlay;
  qreal overlayRadius = 20;

  bool operator==(const SwitchColours&) const = default;
};

// A text style that may be left to the surrounding font: a missing pixel size
// or an empty family list means "as the widget's font".
struct TextStyle {
  std::optional<int> pixelSize;
  std::optional<QColor> colour;
  QStringList fontFamilies;

  bool operator==(const TextStyle&) const = default;
};

// The snack bars of the window (snack_bar_host.h).
struct SnackBarStyle {
  QColor background;
  QColor text;
  // The content text style; none means the surrounding text style.
  std::optional<TextStyle> content;
  int elevation = 6;
  // The shadow under the bar, as deep as the elevation.
  QColor shadow{0, 0, 0, 60};

  bool operator==(const SnackBarStyle&) const = default;
};

// The card of a modal dialog (modal_dialog.h). A dialog of its own kind (the
// account dialogs) starts from the theme's style and changes what it needs.
struct DialogStyle {
  QColor background;
  // The text on the card (QPalette::WindowText and ButtonText inside it):
  // labels, and text buttons without a colour of their own.
  QColor foreground;
  qreal radius = 28;
  QColor border;  // transparent: no border line
  qreal borderWidth = 0;
  int elevation = 6;  // shadow depth in pixels; 0: none
  QColor shadow;
  QMargins padding{24, 24, 24, 24};
  // Space kept between the card and the window's edges.
  QMargins insets{40, 24, 40, 24};
  int minWidth = 280;
  int maxContentWidth = 560;
  QColor barrier;  // the veil over the window behind the dialog

  bool operator==(const DialogStyle&) const = default;
};

// The icon defaults for DoDovuView (do_dovu_view.h); none means its own
// fallback (24 pixels, black).
struct IconTheme {
  std::optional<qreal> size;
  std::optional<QColor> colour;

  bool operator==(const IconTheme&) const = default;
};

// The colours of a filled dialog button; a transparent border means none.
struct DialogButtonColours {
  QColor background;
  QColor label;
  QColor border;

  bool operator==(const DialogButtonColours&) const = default;
};

// A text of the settings screen, in the family of the window's font.
struct SettingsText {
  int pixelSize = 13;
  QFont::Weight weight = QFont::Normal;
  QColor colour;  // none (invalid): the colour of its place

  bool operator==(const SettingsText&) const = default;
};

// The settings screen (app/ui/settings): its cards, rows, buttons and tabs,
// and its account dialogs. Every root application shows it with the same
// look, so every theme has the same values.
struct SettingsTheme {
  QColor card;          // a card's fill, and a plain button's
  QColor cardBorder;    // a card's one-pixel border
  QColor tile;          // the icon tile of a row
  QColor tileIcon;      // grey icons: on a tile, a tab not selected
  QColor title;         // dark titles and labels
  QColor muted;         // subtitles, notes, messages
  QColor ink;           // black icons, the selected tab, the waiting ring
  QColor selectedTab;   // the selected tab's fill
  QColor hoverTab;      // the tint of a hovered or focused tab
  QColor strip;         // the narrow navigation's segmented strip
  QColor buttonBorder;  // a plain button's and the item-click list's border
  QColor tintedButton;  // the About card's link button
  QColor avatar;        // the account picture's circle
  QColor avatarIcon;    // the icon on it while there is no photo
  // The sign-in reminder's buttons: "Cancel" and "Sign In".
  QColor reminderCancel;
  QColor reminderConfirm;
  // The account dialogs: the card, its border and shadow, the focus ring of
  // a button, the ink blended over a pressed button, the four kinds of
  // button, and the heading's tiles (the account's, and the danger's with
  // its icon).
  QColor dialogBackground;
  QColor dialogBorder;
  QColor dialogShadow;
  QColor dialogFocus;
  QColor dialogPressed;
  DialogButtonColours neutralButton;
  DialogButtonColours primaryButton;
  DialogButtonColours destructiveButton;
  DialogButtonColours destructivePrimaryButton;
  QColor accountTile;
  QColor danger;
  QColor dangerTile;

  // The texts: the section heading of the wide layout, the screen title of
  // the sidebar and of the narrow top bar, a row's title and subtitle (also
  // notes and the waiting message), the About card's product name, a plain
  // button's label, the tabs' labels (wide and narrow, selected or not), the
  // item-click list, and the account dialogs' title, message and button
  // label (the button's colour is its kind's).
  SettingsText heading;
  SettingsText sidebarTitle;
  SettingsText topBarTitle;
  SettingsText rowTitle;
  SettingsText subtitle;
  SettingsText productName;
  SettingsText buttonLabel;
  SettingsText tabLabel;
  SettingsText selectedTabLabel;
  SettingsText narrowTabLabel;
  SettingsText narrowSelectedTabLabel;
  SettingsText listText;
  SettingsText dialogTitle;
  SettingsText dialogMessage;
  SettingsText dialogButton;

  bool operator==(const SettingsTheme&) const = default;
};

// The clip list screen: its search row, folder tabs and rows, and the pop-up
// menus and dialogs it opens. Text sizes in pixels.
struct ClipListTheme {
  QColor searchFill;  // the search field's pill
  QColor searchIcon;  // the magnifier before the search text
  int searchTextPixelSize = 14;
  // The main-menu button's icon and the icons of the menus' items.
  QColor menuIcon;
  // The pop-up menus: the panel and an item, its border line, the item under
  // the pointer, the labels.
  QColor menuBackground;
  QColor menuBorder;
  QColor menuSelected;
  QColor menuText;
  // A folder tab: the selected one's label (on the text colour), and the
  // others' border and label.
  QColor selectedTabText;
  QColor tabOutline;
  QColor tabText;
  int tabTextPixelSize = 13;
  // A row under the pointer and a tag chip: greys laid over the surface.
  QColor rowHover;
  QColor chipBackground;
  int smallTextPixelSize = 12;  // a row's date and image size
  int chipTextPixelSize = 10;   // a tag chip
  // The buttons of its dialogs: one that dismisses (Cancel), one that
  // deletes or clears.
  QColor dismissAction;
  QColor destructiveAction;

  bool operator==(const ClipListTheme&) const = default;
};

struct Theme {
  enum class Density { kStandard, kCompact };

  // The page (scaffold) background and the top bars of pages.
  QColor background;
  QColor appBarBackground;
  QColor appBarForeground;

  // The colour scheme.
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor error;
  QColor onError;
  QColor surface;
  QColor onSurface;
  // Secondary texts (dates, hints, subtitles).
  QColor mutedText;

  // Text fields: the cursor, and the highlight behind selected text.
  QColor cursor;
  QColor selection;
  QColor selectedText;

  QColor divider;
  qreal dividerThickness = 1;
  // A picture that is not there (yet): the square's fill and its icon.
  QColor placeholder;
  QColor placeholderIcon;
  QColor progressIndicator;
  // The ring around the control that has the keyboard focus (focus_mark.h).
  QColor focusMark;

  SwitchColours switches;
  IconTheme icons;
  SnackBarStyle snackBar;
  DialogStyle dialog;
  // settings: the settings screen's own roles.
  SettingsTheme settings;
  ClipListTheme clipList;
  Density density = Density::kStandard;

  // The text font: pixel size, and the families to fall back on after the
  // default family, in order (withDesktopFonts fills them in).
  int textPixelSize = 14;
  QStringList fontFamilies;

  // False for the toolkit default: the root keeps Qt's own palette.
  bool ownPalette = true;

  // What a root application gets when it chooses no theme: Qt's own palette
  // with the shared sizes.
  static Theme toolkitDefault();
  // QuilletApp: the light, black-on-white look.
  static Theme quilletApp();
  // QuilletSettingsApp: light, compact, on #FBFBFC.
  static Theme quilletSettings();

  // The theme of the nearest root application around `widget`, or the
  // toolkit default for a widget outside any (a widget under test on its own).
  static const Theme& of(const QWidget* widget);

  // The palette and the font of this theme, starting from `base`.
  QPalette palette(const QPalette& base) const;
  QFont font(const QFont& base) const;
  // A font of this theme at another pixel size and weight.
  QFont font(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal) const;

  // Sets the palette and the font on `root`; its children inherit them.
  void applyTo(QWidget* root) const;

  bool operator==(const Theme&) const = default;
};

}  // namespace quillet
