/*
 * Checks the two names of each image variant, and how FirebaseImageStorage builds object keys from
 * a user id, an image id and a variant.
 */
#include <gtest/gtest.h>

#include "app/image/firebase_image_storage.h"
#include "app/image/image_storage.h"

namespace quillet {
namespace {

// A bare name and a qualified text form for each variant.
TEST(ImageVariant, HasItsNameAndTextForm) {
  EXPECT_EQ(imageVariantName(ImageVariant::original), "original");
  EXPECT_EQ(imageVariantName(ImageVariant::thumbnail), "thumbnail");
  EXPECT_EQ(toString(ImageVariant::original), "ImageVariant.original");
  EXPECT_EQ(toString(ImageVariant::thumbnail), "ImageVariant.thumbnail");
}

// In these cases only the id of exactly 32 lowercase hex digits gets flat keys (id.webp,
// id_thumb.webp); 64 digits, uppercase digits, 31 digits or a non-hex letter all get a folder with
// image.webp and thumbnail.webp.
TEST(FirebaseImageStorage, KeysAreFlatForDigestIdsAndFoldersForAnyOther) {
  const struct {
    const char* id;
    const char* original;
    const char* thumbnail;
  } cases[] = {
      {"0123456789abcdef0123456789abcdef", "users/u1/images/0123456789abcdef0123456789abcdef.webp",
       "users/u1/images/0123456789abcdef0123456789abcdef_thumb.webp"},
      // the SHA-256 of older clips
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
       "users/u1/images/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef/"
       "image.webp",
       "users/u1/images/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef/"
       "thumbnail.webp"},
      {"0123456789ABCDEF0123456789abcdef",
       "users/u1/images/0123456789ABCDEF0123456789abcdef/image.webp",
       "users/u1/images/0123456789ABCDEF0123456789abcdef/thumbnail.webp"},
      {"0123456789abcdef0123456789abcde",
       "users/u1/images/0123456789abcdef0123456789abcde/image.webp",
       "users/u1/images/0123456789abcdef0123456789abcde/thumbnail.webp"},
      {"0123456789abcdef0123456789abcdeg",
       "users/u1/images/0123456789abcdef0123456789abcdeg/image.webp",
       "users/u1/images/0123456789abcdef0123456789abcdeg/thumbnail.webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const QString id = QString::fromLatin1(c.id);
    EXPECT_EQ(FirebaseImageStorage::objectKey("u1", id, ImageVariant::original), c.original);
    EXPECT_EQ(FirebaseImageStorage::objectKey("u1", id, ImageVariant::thumbnail), c.thumbnail);
  }
}

}  // namespace
}  // namespace quillet
