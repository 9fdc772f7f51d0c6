/*
 * Downloads account photos over HTTP and caches them per address. AvatarPhotos::photo answers from
 * the hash, or inserts a null entry and starts fetch. fetch is a coroutine that awaits
 * downloadPhoto, stores the result and emits photoReady. downloadPhoto caps size, redirects and
 * total time, and readPicture refuses unreadable or oversized pictures before decoding them at the
 * requested scale.
 */
#include "app/ui/settings/avatar_photos.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QTimer>

#include "app/ui/support/scoped_task.h"
#include "core/network_reply.h"

namespace quillet {

namespace {

// The pictures are drawn at 44 x 44 pixels; twice that covers high-density
// screens.
constexpr int kDownloadSide = 88;

QImage readPicture(QByteArray bytes, int side) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // The size comes from the header, so a picture claiming more than kMaxPhotoSide on a side is
  // refused before any decoding.
  if (!reader.canRead() || !size.isValid() || size.width() > kMaxPhotoSide ||
      size.height() > kMaxPhotoSide)
    return {};
  // Expanding keeps the shorter side at `side`: a 400 x 300 picture with side 88 is decoded at
  // about 117 x 88.
  reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
  return reader.read();
}

}  // namespace

bool isPhotoAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

Task<QImage> downloadPhoto(cloud::HttpClient& http, QUrl url, int side,
                           std::chrono::milliseconds timeLimit) {
  QNetworkRequest request = http.request(url);
  request.setMaximumRedirectsAllowed(kMaxPhotoRedirects);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = http.start(request, "GET");
  // The deleter disconnects and schedules deletion of the reply on every exit of the coroutine,
  // including the failure returns.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) {
    r->disconnect();
    r->deleteLater();
  });
  const std::shared_ptr<bool> tooLarge = cloud::abortWhenLargerThan(reply, kMaxPhotoBytes);
  // A server that sends a trickle would keep the transfer time-out from
  // ever firing; this bounds the whole download.
  QTimer::singleShot(timeLimit, reply, [reply] { reply->abort(); });
  try {
    co_await finished(reply);
    const cloud::HttpReply result = cloud::HttpClient::takeReply(*reply);
    // A reply cut off by the byte cap, or one with a failed status, gives a null image even if a
    // body arrived.
    if (*tooLarge || !result.isSuccess()) co_return QImage();
    co_return readPicture(result.body, side);
  } catch (const std::exception&) {
    co_return QImage();
  }
}

AvatarPhotos::AvatarPhotos(std::shared_ptr<cloud::HttpClient> http, QObject* parent)
    : QObject(parent), http_(std::move(http)) {}

QPixmap AvatarPhotos::photo(const QString& address) {
  if (const auto known = photos_.constFind(address); known != photos_.constEnd())
    return known.value();
  if (!http_ || !isPhotoAddress(address)) return {};
  // Marked as asked for, so that a rebuild does not start a second download.
  photos_.insert(address, QPixmap());
  fetch(address);
  return {};
}

ScopedTask AvatarPhotos::fetch(QString address) {
  const QImage image = co_await downloadPhoto(*http_, QUrl(address), kDownloadSide);
  // A failed download stores a null pixmap, so later photo calls return null without starting
  // another download.
  photos_.insert(address, QPixmap::fromImage(image));
  // Also emitted after a failure; a listener that reads the photo then gets null and keeps its
  // icon.
  Q_EMIT photoReady(address);
}

}  // namespace quillet
