// The account photos of the settings screen: downloaded once per address
// through the cloud kit's HTTP client and kept while the screen is open.
//
// A download is bounded: at most kMaxPhotoBytes, at most kMaxPhotoRedirects
// redirects (never to a less safe scheme), at most kPhotoTimeLimit in all.
// Anything that is not a picture of at most kMaxPhotoSide pixels a side, or
// any failure, gives no photo, and the avatar keeps its icon.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include "app/ui/support/scoped_task.h"
#include "cloud/http_client.h"
#include "core/task.h"

namespace quillet {

inline constexpr qint64 kMaxPhotoBytes = 4 * 1024 * 1024;
inline constexpr int kMaxPhotoRedirects = 5;
inline constexpr int kMaxPhotoSide = 4096;
inline constexpr std::chrono::seconds kPhotoTimeLimit{20};

// Whether an address may be shown as a photo: https with a host.
bool isPhotoAddress(const QString& address);

// Downloads the picture at `url` within the bounds above, scaled to fit a
// square of `side` pixels; a null image for anything else. Never fails.
Task<QImage> downloadPhoto(cloud::HttpClient& http, QUrl url, int side,
                           std::chrono::milliseconds timeLimit = kPhotoTimeLimit);

class AvatarPhotos : public QObject {
  Q_OBJECT

 public:
  // Without an HTTP client no photo is ever loaded.
  AvatarPhotos(std::shared_ptr<cloud::HttpClient> http, QObject* parent);

  // The photo at the address, once downloaded; starts the download the first
  // time it is asked for (photoReady follows). Null until then, and for good
  // when the download gave no picture or the address is no photo address.
  QPixmap photo(const QString& address);

 Q_SIGNALS:
  void photoReady(const QString& address);

 private:
  ScopedTask fetch(QString address);

  std::shared_ptr<cloud::HttpClient> http_;
  QHash<QString, QPixmap> photos_;  // null: no picture came
};

}  // namespace quillet
