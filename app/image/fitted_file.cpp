/*
 * Chooses the fitter by the file's signature, PNG first, then "BM"; any other bytes come back
 * Unchanged.
 */
#include "app/image/fitted_file.h"

#include "app/image/bmp_fitting.h"
#include "app/image/png_fitting.h"

namespace quillet {

FittedFile fitWhileDecoding(const QByteArray& bytes, int maxSide) {
  if (hasPngSignature(bytes)) return fitPngWhileDecoding(bytes, maxSide);
  if (bytes.startsWith("BM")) return fitBmpWhileDecoding(bytes, maxSide);
  return {};
}

}  // namespace quillet
