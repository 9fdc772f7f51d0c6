// The pure logic both desktop hosts share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/common/dib_to_bmp.h"
#include "host/common/host_exports.h"
#include "host/common/host_settings.h"
#include "host/common/https_proxy.h"
#include "host/common/png_end_offset.h"
#include "host/common/popup_placement.h"
#include "host/common/tray_menu_texts.h"

namespace quillet::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the most significant byte first, the order PNG stores chunk lengths in.
void appendBigEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// declared goes into the length field while dataLength bytes of 0xAB are written, so a chunk can
// lie about its size. Each chunk has a 4-byte length, a 4-byte type, its data and a 4-byte CRC.
void appendChunk(Bytes& out, const char* type, std::uint32_t dataLength, std::uint32_t declared) {
  appendBigEndian32(out, declared);
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), dataLength, 0xAB);
  appendBigEndian32(out, 0);  // CRC: never checked
}

Bytes pngSignature() {
  return {137, 80, 78, 71, 13, 10, 26, 10};
}

// ---------------------------------------------------------------- pngEndOffset

TEST(PngEndOffset, EndsAfterTheFirstEmptyIendChunk) {
  // Both IHDR and IDAT are skipped by their lengths, whatever they contain.
  Bytes png = pngSignature();
  appendChunk(png, "IHDR", 13, 13);
  appendChunk(png, "IEND", 4, 4);  // an IEND with data is an ordinary chunk
  appendChunk(png, "IDAT", 3, 3);
  appendChunk(png, "IEND", 0, 0);
  // end is the offset just past the empty IEND's CRC, the 12th byte of that chunk.
  const std::size_t end = png.size();
  png.insert(png.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  appendChunk(png, "IEND", 0, 0);  // a second IEND after padding is never reached

  // The padding and the later IEND do not move the result.
  EXPECT_EQ(pngEndOffset(png.data(), png.size()), end);
  // A buffer that ends exactly after IEND is complete.
  EXPECT_EQ(pngEndOffset(png.data(), end), end);
}

// Every case must give 0, the value that means no complete PNG.
TEST(PngEndOffset, RefusesWhatIsNotACompletePng) {
  Bytes valid = pngSignature();
  appendChunk(valid, "IHDR", 13, 13);
  appendChunk(valid, "IEND", 0, 0);

  Bytes noIend = pngSignature();
  appendChunk(noIend, "IHDR", 13, 13);

  Bytes lengthRunsPastEnd = pngSignature();
  // The length says 14 where 13 bytes follow, so the reader lands one byte into IEND and then runs
  // past the buffer.
  appendChunk(lengthRunsPastEnd, "IHDR", 13, 14);
  appendChunk(lengthRunsPastEnd, "IEND", 0, 0);

  Bytes hugeLength = pngSignature();
  // A length of 0xFFFFFFFF must not wrap the offset arithmetic and land on the IEND that follows.
  appendChunk(hugeLength, "IDAT", 0, 0xFFFFFFFFu);
  appendChunk(hugeLength, "IEND", 0, 0);

  Bytes badSignature = valid;
  // Changes the second signature byte, leaving every chunk intact.
  badSignature[1] = 'p';

  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t length;
  } cases[] = {
      {"empty", {}, 0},
      {"signature only", pngSignature(), 8},
      {"shorter than a signature", valid, 7},
      {"IEND cut short", valid, valid.size() - 1},
      {"no IEND", noIend, noIend.size()},
      {"chunk length past the end", lengthRunsPastEnd, lengthRunsPastEnd.size()},
      {"chunk length near 4 GiB", hugeLength, hugeLength.size()},
      {"wrong signature", badSignature, badSignature.size()},
  };
  for (const Case& c : cases) EXPECT_EQ(pngEndOffset(c.bytes.data(), c.length), 0u) << c.name;
  // A null pointer with a nonzero length gives 0.
  EXPECT_EQ(pngEndOffset(nullptr, 100), 0u);
}

// ---------------------------------------------------------------- dibToBmpFile

struct DibShape {
  // The defaults describe a 1×1, 24-bit, uncompressed bitmap with a 40-byte header. Its one row of
  // 3 bytes is padded to 4, hence pixelBytes 4.
  std::uint32_t headerSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::size_t tableBytes = 0;  // colour table or masks after the header
  std::size_t pixelBytes = 4;
  std::size_t trailingBytes = 0;
};

// Little-endian writes and reads, the byte order of BMP fields.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
std::uint32_t get32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// A bitmap whose every byte after the header is distinct-ish, so that a copy
// from the wrong offset shows.
Bytes makeDib(const DibShape& s) {
  // A header size below 40 still gets the 40 bytes the fields are written to.
  Bytes dib(std::max<std::size_t>(s.headerSize, 40) + s.tableBytes + s.pixelBytes +
            s.trailingBytes);
  // Bytes from 40 up to a larger headerSize stay zero; only the fields below are set.
  for (std::size_t i = s.headerSize; i < dib.size(); ++i) dib[i] = std::uint8_t(i * 7 + 3);
  put32(dib, 0, s.headerSize);
  put32(dib, 4, std::uint32_t(s.width));
  put32(dib, 8, std::uint32_t(s.height));
  put16(dib, 12, s.planes);
  put16(dib, 14, s.bitCount);
  put32(dib, 16, s.compression);
  // Offset 32 holds the colours-used count.
  put32(dib, 32, s.colorsUsed);
  return dib;
}

TEST(DibToBmpFile, OnePixelTwentyFourBit) {
  const Bytes dib = makeDib({});
  const Bytes bmp = dibToBmpFile(dib.data(), dib.size());
  // 58 = 14-byte file header + 40-byte header + one 4-byte row.
  ASSERT_EQ(bmp.size(), 58u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(get32(bmp, 2), 58u);
  // The reserved field at offset 6 stays zero.
  EXPECT_EQ(get32(bmp, 6), 0u);
  // The pixels start at 54 = 14 + 40, as this bitmap has no colour table.
  EXPECT_EQ(get32(bmp, 10), 54u);
  // The bitmap follows the file header byte for byte.
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

// pixelOffset is 14 plus the header size plus the table. For 8 bit with colours used 0 that is 256
// entries × 4 = 1024 bytes; 3 colours need 12; 16-bit bitfields add three 4-byte masks. A 124-byte
// header holds its masks, so nothing follows it.
TEST(DibToBmpFile, LayoutsThatAreAccepted) {
  struct Case {
    const char* name;
    DibShape shape;
    std::uint32_t pixelOffset;  // in the BMP file
  } cases[] = {
      {"8 bit, colours used 0 means 256",
       {.bitCount = 8, .tableBytes = 1024, .pixelBytes = 4},
       54 + 1024},
      {"4 bit, 3 colours used", {.bitCount = 4, .colorsUsed = 3, .tableBytes = 12}, 54 + 12},
      {"1 bit, 32 wide", {.width = 32, .bitCount = 1, .tableBytes = 8, .pixelBytes = 4}, 54 + 8},
      {"16 bit bitfields: masks after the header",
       {.bitCount = 16, .compression = 3, .tableBytes = 12},
       54 + 12},
      {"32 bit with a colours-used count: a table of that size",
       {.bitCount = 32, .colorsUsed = 2, .tableBytes = 8},
       54 + 8},
      {"version 5 header, 32 bit bitfields",
       {.headerSize = 124, .bitCount = 32, .compression = 3},
       14 + 124},
      {"top-down rows", {.width = 2, .height = -3, .pixelBytes = 24}, 54},
  };
  for (const Case& c : cases) {
    const Bytes dib = makeDib(c.shape);
    const Bytes bmp = dibToBmpFile(dib.data(), dib.size());
    // Exactly 14 bytes are added and none dropped, since these bitmaps carry no trailing bytes.
    ASSERT_EQ(bmp.size(), dib.size() + 14) << c.name;
    EXPECT_EQ(get32(bmp, 2), bmp.size()) << c.name;
    EXPECT_EQ(get32(bmp, 10), c.pixelOffset) << c.name;
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14)) << c.name;
    // dibHeaderPart gives the header and table length, which is the pixel offset without the
    // 14-byte file header.
    EXPECT_EQ(dibHeaderPart(dib.data(), dib.size()), c.pixelOffset - 14) << c.name;
  }
}

TEST(DibToBmpFile, VersionFourHeaderBecomesVersionFive) {
  // A 2×2, 32-bit bitmap has 2 rows of 8 bytes, hence pixelBytes 16.
  const Bytes dib = makeDib({.headerSize = 108,
                             .width = 2,
                             .height = 2,
                             .bitCount = 32,
                             .compression = 3,
                             .pixelBytes = 16});
  const Bytes bmp = dibToBmpFile(dib.data(), dib.size());
  ASSERT_EQ(bmp.size(), 14 + 124 + 16u);
  EXPECT_EQ(get32(bmp, 10), 14 + 124u);  // 16 more than the bitmap's own layout
  // The header size field is rewritten as 124.
  EXPECT_EQ(get32(bmp, 14), 124u);
  // Everything after the size field, up to the end of the 108-byte header, is copied unchanged.
  EXPECT_TRUE(std::equal(dib.begin() + 4, dib.begin() + 108, bmp.begin() + 18));
  // The 16 bytes that grow the header to 124 are zero.
  EXPECT_TRUE(std::all_of(bmp.begin() + 14 + 108, bmp.begin() + 14 + 124,
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(dib.begin() + 108, dib.end(), bmp.begin() + 14 + 124));
}

TEST(DibToBmpFile, BytesAfterTheLastRowAreDropped) {
  // One 4-byte row is needed; the 500 extra bytes must not reach the file.
  const Bytes dib = makeDib({.headerSize = 124, .trailingBytes = 500});
  const Bytes bmp = dibToBmpFile(dib.data(), dib.size());
  ASSERT_EQ(bmp.size(), 14 + 124 + 4u);
  EXPECT_TRUE(std::equal(bmp.begin() + 14, bmp.end(), dib.begin()));
}

// Each shape differs from an accepted one in a single respect. Row checks use the padded row size:
// a 1-wide 24-bit row is 4 bytes, so height 3 needs 12 bytes, and 0x7FFFFFFF pixels of 4 bytes
// overflow 32 bits.
TEST(DibToBmpFile, RefusedBitmaps) {
  struct Case {
    const char* name;
    DibShape shape;
    std::size_t cut = 0;  // bytes taken off the end
  } cases[] = {
      {"header size 12 (core header)", {.headerSize = 12}},
      {"header size 56", {.headerSize = 56}},
      {"width 0", {.width = 0}},
      {"negative width", {.width = -1}},
      {"height 0", {.height = 0}},
      {"two planes", {.planes = 2}},
      {"bit count 2", {.bitCount = 2}},
      {"bit count 0 (JPEG/PNG inside)", {.bitCount = 0}},
      {"RLE8", {.bitCount = 8, .compression = 1, .tableBytes = 1024}},
      {"24 bit bitfields", {.bitCount = 24, .compression = 3, .tableBytes = 12}},
      {"8 bit bitfields", {.bitCount = 8, .compression = 3, .tableBytes = 1024 + 12}},
      {"PNG compression", {.bitCount = 32, .compression = 5}},
      {"8 bit with 300 colours", {.bitCount = 8, .colorsUsed = 300, .tableBytes = 1200}},
      {"colour table cut short", {.bitCount = 8, .tableBytes = 1020, .pixelBytes = 0}},
      {"bitfield masks missing", {.bitCount = 16, .compression = 3, .pixelBytes = 4}},
      {"32 bit claiming 2^32-1 colours", {.bitCount = 32, .colorsUsed = 0xFFFFFFFFu}},
      {"fewer rows than the height", {.height = 3, .pixelBytes = 8}},
      {"fewer top-down rows than the height", {.height = -3, .pixelBytes = 11}},
      {"last row one byte short", {.height = 2, .pixelBytes = 8}, 1},
      {"height of -2^31", {.height = std::int32_t(0x80000000u)}},
      {"width near 2^31", {.width = 0x7FFFFFFF, .bitCount = 32}},
  };
  for (const Case& c : cases) {
    const Bytes dib = makeDib(c.shape);
    // cut trims bytes off the end, so the last row comes up short.
    EXPECT_TRUE(dibToBmpFile(dib.data(), dib.size() - c.cut).empty()) << c.name;
  }
  const Bytes header = makeDib({.pixelBytes = 0});
  // 39 bytes cannot hold the 40-byte header.
  EXPECT_TRUE(dibToBmpFile(header.data(), 39).empty()) << "shorter than a header";
  EXPECT_TRUE(dibToBmpFile(nullptr, 0).empty());
  // A refused bitmap gives a header part of 0.
  EXPECT_EQ(dibHeaderPart(header.data(), 39), 0u);
}

TEST(DibToBmpFile, FileSizeLimit) {
  // 1 pixel wide, 32 bit: each row is 4 bytes; the file is 54 + 4 * rows.
  const std::int32_t fits = (kClipboardImageLimit - 54) / 4;
  // fits is the largest row count whose file stays within the limit; one more row must be refused.
  for (const std::int32_t rows : {fits, fits + 1}) {
    const Bytes dib =
        makeDib({.height = rows, .bitCount = 32, .pixelBytes = std::size_t(rows) * 4});
    const Bytes bmp = dibToBmpFile(dib.data(), dib.size());
    if (rows == fits)
      EXPECT_EQ(bmp.size(), 54 + std::size_t(rows) * 4);
    else
      EXPECT_TRUE(bmp.empty());
  }
}

// ---------------------------------------------------------------- placement

TEST(PopupPlacement, TaskbarEdges) {
  // At 96 dpi the pop-up is 360×700 with a 6-pixel margin, scaled by dpi/96. For the bottom case,
  // right = icon right 1824, bottom = 1040 − 6 = 1034, and top = 1034 − 700 = 334. When the work
  // area is too small the size shrinks to it: 600 tall gives 600 − 12 = 588.
  struct Case {
    const char* name;
    ScreenRect work;
    ScreenRect icon;
    int dpi;
    ScreenRect expected;
  } cases[] = {
      {"bottom", {0, 0, 1920, 1040}, {1800, 1048, 1824, 1072}, 96, {1464, 334, 1824, 1034}},
      {"top", {0, 40, 1920, 1080}, {1800, 8, 1824, 32}, 96, {1464, 46, 1824, 746}},
      {"left", {48, 0, 1920, 1080}, {8, 1000, 40, 1024}, 96, {54, 374, 414, 1074}},
      {"right", {0, 0, 1872, 1080}, {1880, 20, 1912, 44}, 96, {1506, 6, 1866, 706}},
      {"bottom at 144 dpi",
       {0, 0, 2880, 1560},
       {2700, 1572, 2736, 1608},
       144,
       {2196, 1560 - 1050 - 9, 2736, 1560 - 9}},
      {"short work area", {0, 0, 1920, 600}, {1800, 608, 1824, 632}, 96, {1464, 6, 1824, 594}},
      {"narrow work area at 144 dpi",
       {0, 0, 500, 800},
       {400, 810, 420, 830},
       144,
       {9, 9, 491, 791}},
      {"120 dpi rounds the margin up",
       {0, 0, 1920, 1040},
       {1800, 1048, 1824, 1072},
       120,
       {1374, 1040 - 875 - 8, 1824, 1040 - 8}},
  };
  for (const Case& c : cases) {
    const auto placed = placePopupNearTray(c.icon, c.work, c.dpi);
    // Placement must succeed for every one of these work areas.
    ASSERT_TRUE(placed) << c.name;
    EXPECT_EQ(placed->left, c.expected.left) << c.name;
    EXPECT_EQ(placed->top, c.expected.top) << c.name;
    EXPECT_EQ(placed->width(), c.expected.width()) << c.name;
    EXPECT_EQ(placed->height(), c.expected.height()) << c.name;
  }
}

TEST(PopupPlacement, WorkAreaWithoutRoomShowsNothing) {
  // A side of 12 leaves nothing once two 6-pixel margins are taken off; 13 leaves one pixel.
  EXPECT_FALSE(placePopupNearTray({10, 10, 11, 11}, {0, 0, 12, 800}, 96));
  EXPECT_FALSE(placePopupNearTray({10, 10, 11, 11}, {0, 0, 800, 12}, 96));
  EXPECT_TRUE(placePopupNearTray({10, 10, 11, 11}, {0, 0, 13, 13}, 96));
}

TEST(PopupPlacement, AnchorFallsBackToThePoint) {
  // Without a rectangle, the anchor becomes the 1×1 square at the point.
  EXPECT_EQ(trayAnchor(std::nullopt, 500, 20), (ScreenRect{500, 20, 501, 21}));
  // A rectangle with no width is treated like a missing one.
  EXPECT_EQ(trayAnchor(ScreenRect{5, 5, 5, 30}, 500, 20), (ScreenRect{500, 20, 501, 21}));
  EXPECT_EQ(trayAnchor(ScreenRect{5, 5, 29, 30}, 500, 20), (ScreenRect{5, 5, 29, 30}));
  // The pointer in the upper half of the screen opens the pop-up below it.
  const auto placed = placePopupNearTray(trayAnchor(std::nullopt, 640, 15), {0, 0, 1280, 800}, 96);
  ASSERT_TRUE(placed);
  // The anchor's bottom is 16, and 16 + 6 margin = 22. The right edge lines up with the anchor's,
  // at 641.
  EXPECT_EQ(placed->top, 22);
  EXPECT_EQ(placed->right, 641);
}

TEST(PopupPlacement, MulDivRoundsHalvesAwayFromZero) {
  // 6 × 144 / 96 = 9 exactly.
  EXPECT_EQ(mulDiv(6, 144, 96), 9);
  EXPECT_EQ(mulDiv(6, 120, 96), 8);    // 7.5
  EXPECT_EQ(mulDiv(-6, 120, 96), -8);  // -7.5
  // 36000 / 96 = 375.
  EXPECT_EQ(mulDiv(360, 100, 96), 375);
  // 7/3 ≈ 2.33 rounds down to 2.
  EXPECT_EQ(mulDiv(7, 1, 3), 2);
  // The product 2^32 − 2 does not overflow before the division.
  EXPECT_EQ(mulDiv(0x7FFFFFFF, 2, 2), 0x7FFFFFFF);
  // Division by zero gives −1.
  EXPECT_EQ(mulDiv(1, 1, 0), -1);
}

// ---------------------------------------------------------------- tray menu

TEST(TrayMenuTexts, TagsToTexts) {
  // Matching ignores case in A–Z only. Traditional Chinese is chosen by the subtags Hant, TW, HK
  // or MO, and zh-Hans-HK shows that HK wins. An unmatched tag returns false and leaves both
  // strings untouched.
  struct Case {
    const wchar_t* tag;
    const wchar_t* open;  // null: no match
    const wchar_t* quit;
  } cases[] = {
      {L"de", L"Quillet öffnen", L"Beenden"},
      {L"de-DE", L"Quillet öffnen", L"Beenden"},
      {L"DA-dk", L"Åbn Quillet", L"Afslut"},
      {L"es-419", L"Abrir Quillet", L"Salir"},
      {L"fr-CA", L"Ouvrir Quillet", L"Quitter"},
      {L"ja-JP", L"Quillet を開く", L"終了"},
      {L"ko", L"Quillet 열기", L"종료"},
      {L"en-GB", L"Open Quillet", L"Quit"},
      {L"zh", L"打开 Quillet", L"退出"},
      {L"zh-CN", L"打开 Quillet", L"退出"},
      {L"zh-SG", L"打开 Quillet", L"退出"},
      {L"zh-Hans", L"打开 Quillet", L"退出"},
      {L"zh-Hant-TW", L"打開 Quillet", L"結束"},
      {L"zh-TW", L"打開 Quillet", L"結束"},
      {L"ZH-TW", L"打開 Quillet", L"結束"},
      {L"zh-HK", L"打開 Quillet", L"結束"},
      {L"zh-MO", L"打開 Quillet", L"結束"},
      {L"zh-Hans-HK", L"打開 Quillet", L"結束"},
      {L"zh-Hant", L"打開 Quillet", L"結束"},
      {L"zh-twx", L"打开 Quillet", L"退出"},  // a subtag that only starts with tw
      {L"fil-PH", nullptr, nullptr},
      {L"pt-BR", nullptr, nullptr},
      {L"d", nullptr, nullptr},
      {L"", nullptr, nullptr},
      {L"-de", nullptr, nullptr},
      {L"deu", nullptr, nullptr},
      {L"\u0130t", nullptr, nullptr},  // not folded: only A-Z are
  };
  for (const Case& c : cases) {
    std::wstring open = L"unchanged", quit = L"unchanged";
    const bool matched = matchTrayMenuTexts(c.tag, open, quit);
    // Only the tag's length is streamed as the failure message.
    EXPECT_EQ(matched, c.open != nullptr) << std::wstring(c.tag).size();
    EXPECT_EQ(open, c.open ? c.open : L"unchanged");
    EXPECT_EQ(quit, c.quit ? c.quit : L"unchanged");
  }
}

TEST(TrayMenuTexts, FirstMatchingPreferenceWins) {
  using List = std::vector<std::wstring>;
  // pt-BR matches nothing, so the next preference, de-DE, decides.
  EXPECT_EQ(chooseTrayMenuTexts(List{L"pt-BR", L"de-DE", L"en-US"}).open, L"Quillet öffnen");
  // With no matching preference, the English texts are used.
  EXPECT_EQ(chooseTrayMenuTexts(List{L"fil-PH"}).open, L"Open Quillet");
  EXPECT_EQ(chooseTrayMenuTexts(List{}).quit, L"Quit");
  EXPECT_EQ(chooseTrayMenuTexts(List{L"zh-TW", L"de"}).quit, L"結束");
}

TEST(TrayMenuTexts, HasSubtag) {
  // Subtags are compared whole, so "ant" inside "hant" does not count.
  EXPECT_TRUE(hasSubtag(L"hant-tw", L"tw"));
  EXPECT_TRUE(hasSubtag(L"hant-tw", L"hant"));
  EXPECT_TRUE(hasSubtag(L"tw", L"tw"));
  EXPECT_FALSE(hasSubtag(L"", L"tw"));
  EXPECT_FALSE(hasSubtag(L"twn", L"tw"));
  EXPECT_FALSE(hasSubtag(L"hant-tw", L"ant"));
}

// ---------------------------------------------------------------- proxy list

TEST(ParseHttpsProxy, ChoosesTheHttpsEntry) {
  // Entries are separated by ';', spaces or tabs. A bare entry serves every scheme, and the first
  // "https=" entry wins over it, even a later one. An empty "https=" ends the search with nothing.
  // "HTTPS=" is treated as another scheme and skipped. An entry with no '=' is kept whole, scheme
  // prefix included.
  struct Case {
    const char* list;
    const char* expected;
  } cases[] = {
      {"10.0.0.1:8080", "10.0.0.1:8080"},
      {"http=10.0.0.1:8080;https=10.0.0.2:8443", "10.0.0.2:8443"},
      {"10.0.0.1:8080 https=10.0.0.2:8443", "10.0.0.2:8443"},
      {"http=10.0.0.1:8080", ""},
      {"https=", ""},
      {"https= 10.0.0.1:8080", ""},  // an empty https entry still ends the search
      {"HTTPS=10.0.0.2:8443", ""},
      {"HTTPS=10.0.0.2:8443;10.0.0.3:80", "10.0.0.3:80"},
      {"a:1;b:2", "a:1"},
      {" ;\t a:1 \t;; https=b:2 ", "b:2"},
      {"\t;;  ", ""},
      {"", ""},
      {"ftp=x:21;\thttps=s:3;https=t:4", "s:3"},
      {"http://proxy.example:3128", "http://proxy.example:3128"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseHttpsProxy(c.list), c.expected) << c.list;
    // Each char is widened to wchar_t, so the wide overload is checked on the same lists.
    const std::string list(c.list);
    EXPECT_EQ(parseHttpsProxy(std::wstring(list.begin(), list.end()).c_str()),
              std::wstring(c.expected, c.expected + std::strlen(c.expected)))
        << c.list;
  }
  // Both overloads give an empty result for a null list.
  EXPECT_EQ(parseHttpsProxy(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(parseHttpsProxy(static_cast<const wchar_t*>(nullptr)), L"");
}

// ---------------------------------------------------------------- settings file

TEST(HostSettingsFile, ReadsTheThreeValuesAndRefusesWhatIsNoSettingsFile) {
  // The process id in the folder name keeps test processes that run at the same time apart.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("quillet-host-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Removes the folder even when an ASSERT returns early.
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{folder};
  const auto file = folder / "quillet-settings.json";

  // No file: the defaults.
  const auto defaults = host::readHostSettingsFile(file);
  ASSERT_TRUE(defaults);
  // A missing file is not an error: the defaults come back.
  EXPECT_EQ(defaults->tokenEndpoint, "https://oauth2.googleapis.com/token");

  // The whole file must be a JSON object. A section may be null, but a section or value of the
  // wrong type refuses the file. The first case also carries keys that do not block reading.
  struct Case {
    std::string contents;
    bool valid;
  } cases[] = {
      {R"({"google": {"tokenEndpoint": "https://localhost:1/token", "clientId": 7},
          "firebase": {"identityToolkitUrl": "https://localhost:2/v1"},
          "caCertificates": "ca.pem", "websiteUrl": null})",
       true},
      {"{}", true},
      {R"({"google": null})", true},
      {R"({"google": {"tokenEndpoint": 5}})", false},
      {R"({"firebase": []})", false},
      {"[]", false},
      {"{", false},
      {"", false},
      {"{}" + std::string(1 << 20, ' '), false},  // no settings file is that large
  };
  for (const Case& c : cases) {
    // Truncating first makes each case replace the previous file completely.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.contents;
    const auto settings = host::readHostSettingsFile(file);
    EXPECT_EQ(settings.has_value(), c.valid) << c.contents.substr(0, 80);
  }
  // The first case is written again to check the values it carries.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << cases[0].contents;
  const auto read = host::readHostSettingsFile(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->tokenEndpoint, "https://localhost:1/token");
  EXPECT_EQ(read->identityToolkitUrl, "https://localhost:2/v1");
  EXPECT_EQ(read->caCertificates, "ca.pem");

  // A folder where the file should be cannot be read as one.
  EXPECT_FALSE(host::readHostSettingsFile(folder));
}

// ---------------------------------------------------------------- token export

TEST(TokenExchangeArguments, NullBuffersOnlyWithoutLength) {
  // One buffer is used as body and reply, as only the pointers and lengths are checked.
  std::uint8_t buffer[4] = {};
  struct Case {
    const std::uint8_t* body;
    std::uint32_t bodyLength;
    std::uint8_t* reply;
    std::uint32_t capacity;
    bool valid;
  } cases[] = {
      {buffer, 4, buffer, 4, true},   {nullptr, 0, buffer, 4, true},  {buffer, 4, nullptr, 0, true},
      {nullptr, 1, buffer, 4, false}, {buffer, 4, nullptr, 1, false},
  };
  for (const Case& c : cases) {
    // 99 is a sentinel; it must be reset to 0 whether or not the arguments are valid.
    std::uint32_t replyLength = 99;
    EXPECT_EQ(
        host::tokenExchangeArgumentsValid(c.body, c.bodyLength, c.reply, c.capacity, &replyLength),
        c.valid)
        << c.bodyLength << " " << c.capacity;
    EXPECT_EQ(replyLength, 0u);  // the caller never reads a stale count
  }
  // A null out-pointer for the reply length refuses the call.
  EXPECT_FALSE(host::tokenExchangeArgumentsValid(buffer, 4, buffer, 4, nullptr));
}

}  // namespace
}  // namespace quillet::host
