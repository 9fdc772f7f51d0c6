// Fitting an image file while it is decoded, so that a picture far larger
// than the full-size limit never lies decoded in memory at once.
//
// For a PNG file, or a BMP file whose rows are stored uncompressed, whose
// longer side is over maxSide, fitWhileDecoding reads the rows one at a time
// and keeps only the pixels that nearest-neighbour fitting (nearest_fit.h)
// takes. It gives them back as a small file of the same kind, with the same
// pixel layout, palette, transparency and colour chunks, so that the same
// image reader that would have decoded the whole file turns the kept pixels
// into colours: decoding the fitted file gives exactly the pixels of fitting
// the fully decoded image. Memory: the fitted file and a few source rows.
//
// These are the two formats the host hands over; every other file (and a PNG
// or BMP that already fits) is left to the ordinary decoders. One exception:
// a 16-bit RGB PNG with a transparent colour is rewritten even when it fits,
// as RGBA with that colour's alpha spelt out, because Qt's reader decodes it
// into partly unset memory.
#pragma once

#include <QByteArray>

namespace quillet {

struct FittedFile {
  enum class Outcome {
    Unchanged,    // not a file read this way, or it fits: decode the bytes as they are
    Rewritten,    // decode `bytes` instead: the fitted file
    Undecodable,  // the file is damaged (a PNG that the PNG reader refuses, a BMP
                  // with rows missing)
  };
  Outcome outcome = Outcome::Unchanged;
  QByteArray bytes;
};

FittedFile fitWhileDecoding(const QByteArray& bytes, int maxSide);

}  // namespace quillet
