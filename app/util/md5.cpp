/*
 * Hashes a text's UTF-8 bytes, unpaired surrogates repaired, into a lowercase hexadecimal MD5
 * digest.
 */
#include "app/util/md5.h"

#include "app/util/utf8.h"

#include <QCryptographicHash>

namespace quillet {

QString generateMd5(QStringView text) {
  return QString::fromLatin1(
      QCryptographicHash::hash(encodeUtf8(text), QCryptographicHash::Md5).toHex());
}

}  // namespace quillet
