#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/support/do_dovu_view.h"
#include "app/ui/support/ui_scope.h"

namespace quillet {
namespace {

// Whether every pixel the view drew is `colour` at some coverage: its
// premultiplied components are the colour's scaled by its alpha (within
// rounding), and the view drew something.
bool drawsOnlyIn(QWidget* view, QColor colour) {
  const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);  // un-premultiplied by pixel()
      const int alpha = qAlpha(pixel);
      if (alpha == 0) continue;
      ++drawn;
      const auto* raw = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + x;
      const int expected[3] = {colour.red() * alpha / 255, colour.green() * alpha / 255,
                               colour.blue() * alpha / 255};
      const int actual[3] = {qRed(*raw), qGreen(*raw), qBlue(*raw)};
      for (int c = 0; c < 3; ++c)
        if (std::abs(actual[c] - expected[c]) > 1) return false;
    }
  return drawn > 0;
}

// The grab of a widget on its own fills the background first; a widget whose
// background is transparent shows only what it drew.
void makeTransparent(QWidget* view) {
  view->setAttribute(Qt::WA_TranslucentBackground);
  view->setAutoFillBackground(false);
}

TEST(DoDovuView, DrawsOneFlatColourAtTheGivenSize) {
  // Half-transparent and covered pixels alike take exactly the colour (its
  // coverage only changes the alpha).
  for (const qreal size : {13.0, 20.0, 22.5}) {
    DoDovuView view(Icon::filled("thumbtack"), size, QColor(0x12, 0x80, 0xEE));
    makeTransparent(&view);
    const int side = int(std::ceil(size));
    EXPECT_EQ(view.size(), QSize(side, side)) << size;
    EXPECT_TRUE(drawsOnlyIn(&view, QColor(0x12, 0x80, 0xEE))) << size;
  }
}

TEST(DoDovuView, FallsBackToTheIconThemeThenToBlackAt24) {
  DoDovuView plain(Icon::outline("copy"));
  makeTransparent(&plain);
  EXPECT_EQ(plain.size(), QSize(24, 24));
  EXPECT_TRUE(drawsOnlyIn(&plain, Qt::black));
  EXPECT_FALSE(drawsOnlyIn(&plain, Qt::red));

  QWidget root;
  Theme theme = Theme::quilletApp();
  theme.icons = {18.0, QColor(Qt::darkGray)};
  UiScope::install(&root, theme, AppLocale{"en", {}, {}});
  auto* section = new QWidget(&root);
  setIconTheme(section, {std::nullopt, QColor(Qt::red)});
  auto* inside = new DoDovuView(Icon::outline("user"), std::nullopt, std::nullopt, section);
  EXPECT_EQ(inside->effectiveSize(), 18.0);               // from the root's theme
  EXPECT_EQ(inside->effectiveColour(), QColor(Qt::red));  // from the nearer override
  EXPECT_EQ(inside->size(), QSize(18, 18));
}

TEST(IconSet, EveryMappedIconIsAnSvgAtTheAskedSize) {
  const QList<Icon> icons = icon_set::all();
  ASSERT_FALSE(icons.isEmpty());
  EXPECT_TRUE(icons.contains(Icon::outline("copy")));
  EXPECT_TRUE(icons.contains(Icon::filled("thumbtack")));
  for (const Icon& icon : icons) {
    const QByteArray svg = icon_set::document(icon, 21);
    EXPECT_TRUE(svg.contains("width=\"21\" height=\"21\"")) << icon.name.toStdString();
    // Drawn, the icon covers some of its square and not all of it.
    const QImage image = iconPixmap(icon, 21, Qt::black, 1).toImage();
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 10) << icon.name.toStdString();
    EXPECT_LT(drawn, 21 * 21) << icon.name.toStdString();
  }
  EXPECT_TRUE(icon_set::document(Icon::filled("copy"), 20).isEmpty());
  EXPECT_TRUE(iconPixmap(Icon::outline("nothing"), 20, Qt::black, 1).isNull());
}

}  // namespace
}  // namespace quillet
