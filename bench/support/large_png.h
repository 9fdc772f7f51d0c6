// The 20 MB image of the image-read benchmarks.
#pragma once

#include <QByteArray>

namespace quillet::bench {

// A valid PNG of about 20 MB: a small image with a large chunk of random
// bytes before its IEND chunk.
QByteArray largePng();

}  // namespace quillet::bench
