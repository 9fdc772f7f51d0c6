// The content hash of clip texts.
#pragma once

#include <QString>
#include <QStringView>

namespace quillet {

// The lowercase hexadecimal MD5 digest (32 characters) of the UTF-8 bytes of
// `text`, an unpaired surrogate counting as U+FFFD.
QString generateMd5(QStringView text);

}  // namespace quillet
