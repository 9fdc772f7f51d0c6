// The desktop's light or dark preference, which picks the tray icon set and
// the pop-up's frame colour.
//
// Qt 6.4 has no colour-scheme query, so the preference is read from the
// freedesktop settings portal ("org.freedesktop.appearance" "color-scheme":
// 1 dark, 2 light) and followed through its SettingChanged signal. Without a
// portal, or with "no preference", the palette decides, and the palette of a
// desktop without a theme is light.
#pragma once

#include <QDBusVariant>
#include <QObject>

namespace quillet::host {

class ColourScheme : public QObject {
  Q_OBJECT

 public:
  explicit ColourScheme(QObject* parent = nullptr);

  bool isLight() const { return light_; }

  // The portal's value as a scheme: 1 dark, 2 light; anything else defers to
  // the palette's window colour.
  static bool isLightFor(int portalValue, bool paletteIsLight);

 Q_SIGNALS:
  void changed(bool light);

 private Q_SLOTS:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void update(int portalValue);

  int portalValue_ = 0;
  bool light_ = true;
};

}  // namespace quillet::host
