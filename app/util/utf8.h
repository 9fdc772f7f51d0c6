// UTF-8 encoding of texts that may hold unpaired surrogates.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace quillet {

// The UTF-8 bytes of `text`, an unpaired UTF-16 surrogate being encoded as the
// replacement character U+FFFD. (QString::toUtf8 writes '?' for it instead,
// which would make two different texts look alike.)
QByteArray encodeUtf8(QStringView text);

}  // namespace quillet
