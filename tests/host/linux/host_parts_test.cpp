// Parts of the Linux host that need no desktop: the image/bmp target rules,
// the clipboard de-duplication and the colour-scheme choice.
#include <gtest/gtest.h>

#include <QtEndian>

#include "host/linux/bmp_target.h"
#include "host/linux/clipboard_dedup.h"
#include "host/linux/colour_scheme.h"

namespace quillet::host {
namespace {

// A 2 x 1 24-bit bitmap (40-byte header, one 8-byte row).
QByteArray smallDib() {
  // Header fields, little-endian: size 40 at offset 0, width 2 at 4, height 1 at 8, planes 1 at 12
  // and bit count 24 at 14, with the rest left zero. The single row holds 2 pixels of 3 bytes,
  // padded from 6 to 8 bytes.
  QByteArray dib(40, '\0');
  qToLittleEndian<quint32>(40, dib.data());
  qToLittleEndian<qint32>(2, dib.data() + 4);
  qToLittleEndian<qint32>(1, dib.data() + 8);
  qToLittleEndian<quint16>(1, dib.data() + 12);
  qToLittleEndian<quint16>(24, dib.data() + 14);
  return dib + QByteArray("\x11\x22\x33\x44\x55\x66\x00\x00", 8);
}

// Puts a 14-byte "BM" header in front: total size at offset 2, pixel offset at 10, then the
// 40-byte header, the optional gap and the rows. For smallDib without a gap the size is 14 + 48 =
// 62, and the matching pixel offset is 14 + 40 = 54.
QByteArray fileOf(const QByteArray& dib, quint32 pixelOffset, const QByteArray& gap = {}) {
  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<quint32>(quint32(14 + dib.size() + gap.size()), file.data() + 2);
  qToLittleEndian<quint32>(pixelOffset, file.data() + 10);
  return file + dib.left(40) + gap + dib.mid(40);
}

// An empty result means bmpTargetToBmpFile rejected the input.
QByteArray bmpFileFor(const QByteArray& file) {
  const auto bmp = bmpTargetToBmpFile(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                      std::size_t(file.size()));
  return QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size()));
}

TEST(BmpTarget, FileFromTheClipboardGoesThroughTheBitmapRules) {
  const QByteArray dib = smallDib();
  const QByteArray plain = fileOf(dib, 54);
  EXPECT_EQ(bmpFileFor(plain), plain);
  // A pixel offset that points nowhere sensible is ignored, not followed.
  EXPECT_EQ(bmpFileFor(fileOf(dib, 0)), plain);
  // 1 << 30 lies far beyond the 62 bytes of the file.
  EXPECT_EQ(bmpFileFor(fileOf(dib, 1u << 30)), plain);
  // A gap between header and rows is closed.
  EXPECT_EQ(bmpFileFor(fileOf(dib, 54 + 6, QByteArray(6, '\x7f'))), plain);

  EXPECT_TRUE(bmpFileFor(QByteArray("BM")).isEmpty());
  EXPECT_TRUE(bmpFileFor(QByteArray(60, 'x')).isEmpty()) << "not a BMP file";
  QByteArray tall = plain;
  // Offset 14 + 8 is the height field of the info header. A height of 2 needs two 8-byte rows, but
  // only one is present.
  qToLittleEndian<qint32>(2, tall.data() + 14 + 8);
  EXPECT_TRUE(bmpFileFor(tall).isEmpty()) << "more rows than it holds";
}

TEST(BmpTarget, BitmapFromTheAppGetsAFileHeader) {
  const QByteArray dib = smallDib();
  EXPECT_EQ(dibToBmpTarget(dib), fileOf(dib, 54));
  // 30 bytes is shorter than the 40-byte header.
  EXPECT_TRUE(dibToBmpTarget(QByteArray(30, '\0')).isEmpty());
  EXPECT_TRUE(dibToBmpTarget(QByteArray()).isEmpty());
}

// letThrough passes an (owner, timestamp) pair unless it equals the pair it saw last.
TEST(ClipboardDedup, SameOwnerAndTimestampGoThroughOnce) {
  ClipboardDedup dedup;
  EXPECT_TRUE(dedup.letThrough(0x400001, 100));
  EXPECT_FALSE(dedup.letThrough(0x400001, 100));
  EXPECT_TRUE(dedup.letThrough(0x400001, 101)) << "the same program copied again";
  EXPECT_TRUE(dedup.letThrough(0x600001, 101)) << "another program, same moment";
  EXPECT_FALSE(dedup.letThrough(0x600001, 101));
  // 0x600001 at 101 is now the remembered pair, so the earlier pair passes again.
  EXPECT_TRUE(dedup.letThrough(0x400001, 100)) << "only the last one counts";
  ClipboardDedup fresh;
  EXPECT_TRUE(fresh.letThrough(0, 0)) << "nothing was seen yet";
}

// Portal 1 gives dark and 2 gives light whatever the palette says. With 0 or 7, these cases follow
// the palette.
TEST(ColourScheme, PortalValueElsePalette) {
  struct Case {
    int portal;
    bool paletteLight;
    bool light;
  } cases[] = {{1, true, false}, {1, false, false}, {2, false, true}, {2, true, true},
               {0, true, true},  {0, false, false}, {7, false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ColourScheme::isLightFor(c.portal, c.paletteLight), c.light)
        << c.portal << " " << c.paletteLight;
}

}  // namespace
}  // namespace quillet::host
