/*
 * Hashes the UTF-8 bytes into the signed 64-bit key the content index stores; nullopt stays
 * nullopt.
 */
#include "app/database/content_key.h"

namespace quillet {

std::optional<qint64> contentKey(std::optional<QByteArrayView> utf8) {
  if (!utf8) return std::nullopt;
  quint64 hash = 0xcbf29ce484222325ull;
  for (const char byte : *utf8) {
    hash ^= quint8(byte);
    hash *= 0x100000001b3ull;
  }
  return qint64(hash);
}

}  // namespace quillet
