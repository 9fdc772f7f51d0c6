/*
 * Gives the text forms of ImageVariant: every value other than thumbnail is named "original", and
 * toString puts "ImageVariant." before the bare name.
 */
#include "app/image/image_storage.h"

namespace quillet {

QString imageVariantName(ImageVariant variant) {
  return variant == ImageVariant::thumbnail ? QStringLiteral("thumbnail")
                                            : QStringLiteral("original");
}

QString toString(ImageVariant variant) {
  return QStringLiteral("ImageVariant.") + imageVariantName(variant);
}

}  // namespace quillet
