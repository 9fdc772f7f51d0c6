// The small parts of the Account section and of the Google link section.
//
// GoogleAccountAvatar: a circle of radius 22 in the theme's avatar colour
// (light grey) with the outline "user" icon (18 pixels, in its avatar icon
// colour) in its middle; the photo of an https address with a host is drawn
// over it once it has been downloaded, and any other address, or a download
// that gives no picture, leaves the icon.
//
// SignInWaitingIndicator: a spinning ring (16 x 16, stroke 2, black), 8
// pixels, then the message, or "Waiting for sign in…" without one, in
// 13-pixel grey text that wraps.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillet {

class AppLocalizations;
class AvatarPhotos;

class GoogleAccountAvatar : public QWidget {
  Q_OBJECT

 public:
  GoogleAccountAvatar(std::optional<QString> photoUrl, AvatarPhotos* photos,
                      QWidget* parent = nullptr);

  QSize sizeHint() const override { return {44, 44}; }
  // Whether a photo is drawn over the icon now.
  bool showsPhoto() const { return !photo_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QString> photoUrl_;
  QPixmap photo_;
};

class SignInWaitingIndicator : public QWidget {
  Q_OBJECT

 public:
  SignInWaitingIndicator(const AppLocalizations& t, const std::optional<QString>& message,
                         QWidget* parent = nullptr);

  QLabel* messageLabel() const { return message_; }

 private:
  QLabel* message_;
};

// The Google logo of the sign-in and link buttons ("images/ic_google.png"),
// at 17 x 17 pixels.
QPixmap settingsProviderIcon();

}  // namespace quillet
