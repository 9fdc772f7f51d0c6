/*
 * Builds the avatar, the sign-in waiting indicator and the provider logo used by the settings
 * account sections. The avatar always paints a themed circle with a user icon. When AvatarPhotos
 * holds, or later downloads, the photo for its address, it paints that photo clipped to the
 * circle. It subscribes to photoReady only when the first lookup returned null. The indicator
 * places a 16-pixel spinner beside a wrapping label, and settingsProviderIcon loads its image once
 * and returns that same pixmap on every call.
 */
#include "app/ui/settings/account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/l10n/app_localizations.h"
#include "app/ui/settings/avatar_photos.h"
#include "app/ui/settings/rounded_fill.h"
#include "app/ui/support/icon_set.h"
#include "app/ui/support/spinner.h"
#include "app/ui/support/theme.h"

namespace quillet {

namespace {
constexpr int kAvatarRadius = 22;
constexpr int kAvatarIcon = 18;
}  // namespace

GoogleAccountAvatar::GoogleAccountAvatar(std::optional<QString> photoUrl, AvatarPhotos* photos,
                                         QWidget* parent)
    : QWidget(parent), photoUrl_(std::move(photoUrl)) {
  setObjectName(QStringLiteral("googleAccountAvatar"));
  setFixedSize(2 * kAvatarRadius, 2 * kAvatarRadius);
  // With no address, no photo store, or an address that is not https with a host, nothing is
  // looked up or connected, and only the icon is drawn.
  if (!photoUrl_ || !photos || !isPhotoAddress(*photoUrl_)) return;
  photo_ = photos->photo(*photoUrl_);
  // A non-null result is already cached, so no signal is needed; a null one means the download has
  // just started or earlier gave no picture.
  if (!photo_.isNull()) return;
  connect(photos, &AvatarPhotos::photoReady, this, [this, photos](const QString& address) {
    // photoReady is emitted for every address the shared store finishes, so the others are
    // ignored; dereferencing photoUrl_ is sound because the connection is only made once it holds
    // a value.
    if (address != *photoUrl_) return;
    photo_ = photos->photo(address);
    update();
  });
}

void GoogleAccountAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF circle(0, 0, 2 * kAvatarRadius, 2 * kAvatarRadius);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::of(this).settings.avatar);
  painter.drawEllipse(circle);
  // Centres the icon: 22 - 18 / 2 = 13, so its box spans 13 to 31 inside the 44-pixel square.
  const qreal iconOrigin = kAvatarRadius - kAvatarIcon / 2.0;
  paintIcon(&painter, QRectF(iconOrigin, iconOrigin, kAvatarIcon, kAvatarIcon),
            Icon::outline(QStringLiteral("user")), Theme::of(this).settings.avatarIcon);
  if (photo_.isNull()) return;
  QPainterPath clip;
  clip.addEllipse(circle);
  painter.setClipPath(clip);
  // Filled like a cover: the middle of the photo, cut to the circle.
  const QSizeF size = QSizeF(photo_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
  // The scaled size is centred on the circle's middle, so for an 88 x 66 photo the size is 58.67 x
  // 44 and the top-left is (-7.33, 0); the overflow at the sides falls outside the clip.
  painter.drawPixmap(QRectF(circle.center() - QPointF(size.width(), size.height()) / 2, size),
                     photo_, QRectF(photo_.rect()));
}

SignInWaitingIndicator::SignInWaitingIndicator(const AppLocalizations& t,
                                               const std::optional<QString>& message,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("signInWaitingIndicator"));
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* ring = new Spinner(this, 16);
  ring->setStrokeWidth(2);
  ring->setColour(Theme::of(this).settings.ink);
  line->addWidget(ring, 0, Qt::AlignTop);
  message_ = new QLabel(message.value_or(t.waitingForSignIn()), this);
  message_->setObjectName(QStringLiteral("signInWaitingMessage"));
  message_->setWordWrap(true);
  setTextStyle(message_, Theme::of(this).settings.subtitle);
  line->addWidget(message_, 1);
}

QPixmap settingsProviderIcon() {
  // The lambda runs once, on the first call, and the static keeps its result for every later call.
  static const QPixmap icon = [] {
    QPixmap image(QStringLiteral(":/images/ic_google.png"));
    // Drawn at 17 x 17 whatever the screen's density: the image has the
    // pixels for four times that.
    image.setDevicePixelRatio(image.width() / 17.0);
    return image;
  }();
  return icon;
}

}  // namespace quillet
