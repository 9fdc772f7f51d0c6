#include "app/image/png_fitting.h"

#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "app/image/nearest_fit.h"

namespace quillet {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kChunkFraming = 12;  // length, type, CRC
constexpr int kStoredBlockHeader = 5;
// One uncompressed deflate block holds at most this many bytes.
constexpr int kMaxStoredBlock = 65535;

struct MemorySource {
  const uchar* data;
  std::size_t size;
  std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "Read Error");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

// libpng would print its warnings and errors on stderr; a damaged clipboard
// image is answered by the caller instead.
void ignoreWarning(png_structp, png_const_charp) {}
[[noreturn]] void leaveOnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

class PngReader {
 public:
  PngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leaveOnError, ignoreWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool isValid() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// libpng leaves these two by longjmp on an error, so only plain values live
// in their frames; they answer false then.
bool readHeader(const PngReader& reader, MemorySource* source) {
  png_structp png = reader.png();
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, source, readFromMemory);
  png_read_info(png, reader.info());
  return true;
}

struct RowPlan {
  int sourceHeight;
  int bitsPerPixel;
  int passes;
  bool interlaced;
  const std::vector<int>* rows;     // the source row of every fitted row
  const std::vector<int>* columns;  // the source column of every fitted column
  uchar* sourceRow;                 // one decoded row
  uchar* const* targetRows;         // where each fitted row goes
};

bool readRows(const PngReader& reader, const RowPlan& plan) {
  png_structp png = reader.png();
  if (setjmp(png_jmpbuf(png))) return false;
  const int fittedHeight = static_cast<int>(plan.rows->size());
  const int fittedWidth = static_cast<int>(plan.columns->size());
  // With interlace handling every pass hands over every row, and writes
  // into it only the pixels of that pass.
  for (int pass = 0; pass < plan.passes; ++pass) {
    int next = 0;  // the next fitted row
    for (int y = 0; y < plan.sourceHeight; ++y) {
      png_read_row(png, plan.sourceRow, nullptr);
      if (next == fittedHeight || (*plan.rows)[std::size_t(next)] != y) continue;
      uchar* target = plan.targetRows[next++];
      if (!plan.interlaced) {
        samplePackedRow(plan.sourceRow, *plan.columns, plan.bitsPerPixel, target);
        continue;
      }
      if (!PNG_ROW_IN_INTERLACE_PASS(y, pass)) continue;
      for (int x = 0; x < fittedWidth; ++x) {
        const int column = (*plan.columns)[std::size_t(x)];
        if (PNG_COL_IN_INTERLACE_PASS(column, pass))
          copyPackedPixel(plan.sourceRow, column, target, x, plan.bitsPerPixel);
      }
    }
  }
  png_read_end(png, nullptr);
  return true;
}

void putChunkHeader(uchar* at, quint32 length, const char* type) {
  qToBigEndian(length, at);
  std::memcpy(at + 4, type, 4);
}

// The CRC of the chunk that begins at `at` (its type and data).
void putChunkCrc(uchar* at) {
  const quint32 length = qFromBigEndian<quint32>(at);
  const uLong crc = crc32(crc32(0, nullptr, 0), at + 4, 4 + length);
  qToBigEndian(static_cast<quint32>(crc), at + 8 + length);
}

// The chunks between the header and the first pixel data of a file that
// libpng has read that far: palette, transparency, colour space and the like.
QByteArray chunksBeforePixels(const QByteArray& png, bool withTransparency) {
  qsizetype at = 8;
  QByteArray chunks;
  while (png.size() - at >= kChunkFraming) {
    const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
    if (length > quint64(png.size() - at - kChunkFraming)) break;
    const QByteArray type = png.mid(at + 4, 4);
    if (type == "IDAT") break;
    if (type != "IHDR" && (withTransparency || type != "tRNS"))
      chunks.append(png.constData() + at, kChunkFraming + qsizetype(length));
    at += kChunkFraming + qsizetype(length);
  }
  return chunks;
}

// A PNG file whose pixels are stored, not compressed, as one deflate block
// and one IDAT chunk per row: each row has a place of its own from the start,
// so rows can be filled in any order (an interlaced source completes them
// pass by pass), and the checksums are taken once at the end.
class StoredPng {
 public:
  static bool holdsRowsOf(qint64 rowBytes) { return 1 + rowBytes <= kMaxStoredBlock; }

  // `chunks` go between the header and the pixels, as they are.
  StoredPng(QSize size, int bitDepth, int colourType, qint64 rowBytes, const QByteArray& chunks)
      : height_(size.height()),
        rowBytes_(rowBytes),
        rowChunk_(kChunkFraming + kStoredBlockHeader + 1 + rowBytes),
        pixelsAt_(8 + kChunkFraming + 13 + chunks.size()),
        file_(pixelsAt_ + (kChunkFraming + 2) + height_ * rowChunk_ + (kChunkFraming + 4) +
                  kChunkFraming,
              '\0') {
    uchar* file = bytes();
    std::memcpy(file, kSignature, 8);
    uchar* header = file + 8;
    putChunkHeader(header, 13, "IHDR");
    qToBigEndian(quint32(size.width()), header + 8);
    qToBigEndian(quint32(size.height()), header + 12);
    header[16] = static_cast<uchar>(bitDepth);
    header[17] = static_cast<uchar>(colourType);
    // compression, filter and interlace method 0
    putChunkCrc(header);
    std::memcpy(file + 8 + kChunkFraming + 13, chunks.constData(), std::size_t(chunks.size()));

    uchar* zlibHeader = file + pixelsAt_;
    putChunkHeader(zlibHeader, 2, "IDAT");
    zlibHeader[8] = 0x78;  // deflate with a 32 KiB window, no dictionary
    zlibHeader[9] = 0x01;
    putChunkCrc(zlibHeader);
    const auto blockLength = static_cast<quint16>(1 + rowBytes_);
    for (int y = 0; y < height_; ++y) {
      uchar* chunk = rowChunk(y);
      putChunkHeader(chunk, quint32(kStoredBlockHeader + blockLength), "IDAT");
      chunk[8] = y == height_ - 1 ? 1 : 0;  // the last block ends the stream
      qToLittleEndian(blockLength, chunk + 9);
      qToLittleEndian(static_cast<quint16>(~blockLength), chunk + 11);
      // chunk[13] is the row's filter type: 0, none
    }
  }

  // The packed samples of row y (rowBytes of them).
  uchar* row(int y) { return rowChunk(y) + 14; }

  // Adds the checksums and gives the file.
  QByteArray finish() {
    uLong adler = adler32(0, nullptr, 0);
    for (int y = 0; y < height_; ++y) {
      adler = adler32(adler, row(y) - 1, uInt(1 + rowBytes_));
      putChunkCrc(rowChunk(y));
    }
    uchar* checksum = rowChunk(height_);
    putChunkHeader(checksum, 4, "IDAT");
    qToBigEndian(static_cast<quint32>(adler), checksum + 8);
    putChunkCrc(checksum);
    uchar* end = checksum + kChunkFraming + 4;
    putChunkHeader(end, 0, "IEND");
    putChunkCrc(end);
    return std::move(file_);
  }

 private:
  uchar* bytes() { return reinterpret_cast<uchar*>(file_.data()); }
  uchar* rowChunk(int y) { return bytes() + pixelsAt_ + kChunkFraming + 2 + y * rowChunk_; }

  int height_;
  qint64 rowBytes_;
  qint64 rowChunk_;
  qint64 pixelsAt_;
  QByteArray file_;
};

// Turns the row's 16-bit RGB pixels, packed at its start, into RGBA pixels
// that are transparent where they have the key's colour. From the right, so
// that no pixel is overwritten before it moved.
void spellOutTransparentColour(uchar* row, int width, const png_color_16& key) {
  for (int x = width - 1; x >= 0; --x) {
    uchar* to = row + 8 * qint64(x);
    std::memmove(to, row + 6 * qint64(x), 6);
    const bool transparent = qFromBigEndian<quint16>(to) == key.red &&
                             qFromBigEndian<quint16>(to + 2) == key.green &&
                             qFromBigEndian<quint16>(to + 4) == key.blue;
    to[6] = to[7] = transparent ? 0 : 0xff;
  }
}

}  // namespace

bool hasPngSignature(const QByteArray& bytes) {
  return bytes.startsWith(QByteArray::fromRawData(kSignature, 8));
}

FittedFile fitPngWhileDecoding(const QByteArray& png, int maxSide) {
  PngReader reader;
  if (!reader.isValid()) throw std::bad_alloc();
  MemorySource source{reinterpret_cast<const uchar*>(png.constData()),
                      static_cast<std::size_t>(png.size()), 0};
  if (!readHeader(reader, &source)) return {FittedFile::Outcome::Undecodable, {}};

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(reader.png(), reader.info(), &width, &height, &bitDepth, &colourType, &interlace,
               nullptr, nullptr);
  // libpng keeps each side within its user limit (a million pixels).
  const QSize sourceSize(static_cast<int>(width), static_cast<int>(height));
  const QSize fitted = fittedSize(sourceSize, maxSide);
  // Qt's reader makes room for an alpha channel in 16-bit RGB with a
  // transparent colour but never asks libpng for it, so a quarter of every
  // row stays unset memory. Such a file is always rewritten, as RGBA.
  png_color_16p key = nullptr;
  const bool keyToAlpha = colourType == PNG_COLOR_TYPE_RGB && bitDepth == 16 &&
                          png_get_tRNS(reader.png(), reader.info(), nullptr, nullptr, &key) != 0 &&
                          key;
  if (fitted == sourceSize && !keyToAlpha) return {};

  const int bitsPerPixel = bitDepth * png_get_channels(reader.png(), reader.info());
  const int fittedColourType = keyToAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : colourType;
  const qint64 fittedRowBytes = packedRowBytes(fitted.width(), keyToAlpha ? 64 : bitsPerPixel);
  if (!StoredPng::holdsRowsOf(fittedRowBytes)) return {};  // only with an unusual maxSide

  const int passes = png_set_interlace_handling(reader.png());
  png_read_update_info(reader.png(), reader.info());
  // libpng writes every byte of a row before it is looked at.
  const std::unique_ptr<uchar[]> sourceRow(
      new uchar[png_get_rowbytes(reader.png(), reader.info())]);

  StoredPng out(fitted, bitDepth, fittedColourType, fittedRowBytes,
                chunksBeforePixels(png, !keyToAlpha));
  std::vector<uchar*> targetRows(std::size_t(fitted.height()));
  for (int y = 0; y < fitted.height(); ++y) targetRows[std::size_t(y)] = out.row(y);

  const std::vector<int> rows = sampledIndices(sourceSize.height(), fitted.height());
  const std::vector<int> columns = sampledIndices(sourceSize.width(), fitted.width());
  const RowPlan plan{sourceSize.height(),
                     bitsPerPixel,
                     passes,
                     interlace != PNG_INTERLACE_NONE,
                     &rows,
                     &columns,
                     sourceRow.get(),
                     targetRows.data()};
  if (!readRows(reader, plan)) return {FittedFile::Outcome::Undecodable, {}};
  if (keyToAlpha)
    for (uchar* row : targetRows) spellOutTransparentColour(row, fitted.width(), *key);

  return {FittedFile::Outcome::Rewritten, out.finish()};
}

}  // namespace quillet
