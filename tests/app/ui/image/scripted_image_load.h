// Test helpers for the views of clip images: a load ended by hand and a
// picture whose square middle is easy to tell from its sides.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>

#include <deque>
#include <optional>
#include <stdexcept>

#include "app/image/image_load.h"
#include "app/image/webp_codec.h"
#include "app/model/clip.h"
#include "core/completer.h"

namespace quillet::test {

// A picture whose left third is red, middle third green and right third blue:
// covering a square keeps only the green middle.
inline QByteArray threeStripesWebp(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 3, height, Qt::red);
  painter.fillRect(width / 3, 0, width - 2 * (width / 3), height, Qt::green);
  painter.fillRect(width - width / 3, 0, width / 3, height, Qt::blue);
  painter.end();
  return webp::encodeLossy(image, 90);
}

// A load that the test ends by hand, one pending call at a time.
class ScriptedLoad {
 public:
  // Ends what is still pending, so that no waiting coroutine is left behind.
  ~ScriptedLoad() {
    for (auto& completer : pending) completer.complete(std::nullopt);
  }

  ImageLoad load() {
    return [this](Clip clip) {
      calls.push_back(clip);
      pending.emplace_back();
      return pending.back().task();
    };
  }
  void answer(std::optional<QByteArray> bytes, int index = 0) {
    pending[index].complete(std::move(bytes));
  }
  void fail(int index = 0) {
    pending[index].completeError(std::make_exception_ptr(std::runtime_error("download failed")));
  }

  QList<Clip> calls;
  std::deque<Completer<std::optional<QByteArray>>> pending;
};

}  // namespace quillet::test
