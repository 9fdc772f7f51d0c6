#include "tests/support/small_disk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace quillet::test {

namespace {

QString fillerPath(const QString& folder) {
  return folder + QStringLiteral("/.filler");
}

}  // namespace

SmallDisk::SmallDisk(qint64 bytes) {
#ifdef __linux__
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
  if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) == 0) {
    mounted_ = true;
  } else {
    refusal_ = QStringLiteral("mounting a tmpfs was refused: ") +
               QString::fromLocal8Bit(std::strerror(errno));
  }
#else
  Q_UNUSED(bytes);
  refusal_ = QStringLiteral("a small file system is only made on Linux");
#endif
}

SmallDisk::~SmallDisk() {
#ifdef __linux__
  // Lazily: a file a test left open must not keep the mount, nor the
  // temporary folder below it, from going away.
  if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
}

void SmallDisk::fill() {
  QFile filler(fillerPath(path()));
  if (!filler.open(QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray block(4096, 'f');
  while (filler.write(block) == block.size()) {
  }
  // The last partial page, byte by byte.
  while (filler.write("f", 1) == 1) {
  }
}

void SmallDisk::empty() {
  QFile::remove(fillerPath(path()));
}

}  // namespace quillet::test
