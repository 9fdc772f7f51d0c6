// SmallDisk: a file system of a few kilobytes of its own (a tmpfs mounted on
// a temporary folder), so that a test can see what code does when the disk
// is full. Mounting needs root; where it is refused, mounted() is false and
// refusal() says why, for the test to skip with.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quillet::test {

class SmallDisk {
 public:
  explicit SmallDisk(qint64 bytes);
  // Unmounts, dropping everything on it.
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const QString& refusal() const { return refusal_; }
  QString path() const { return dir_.path(); }

  // Takes every free byte with a filler file, so that the next write fails
  // with "no space left".
  void fill();
  // Frees the space fill() took.
  void empty();

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  QString refusal_;
};

}  // namespace quillet::test
