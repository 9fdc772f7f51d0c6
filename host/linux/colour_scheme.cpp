/*
 * Tracks whether the desktop is light. The constructor reads the portal value once and subscribes
 * to its changes, and each change reruns isLightFor against the current palette. changed is
 * emitted only when the answer flips. portalValue_ keeps the last value received, and stays 0 when
 * none was read.
 */
#include "host/linux/colour_scheme.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QPalette>

namespace quillet::host {

namespace {

const char kService[] = "org.freedesktop.portal.Desktop";
const char kPath[] = "/org/freedesktop/portal/desktop";
const char kInterface[] = "org.freedesktop.portal.Settings";
const char kGroup[] = "org.freedesktop.appearance";
const char kKey[] = "color-scheme";

// The portal wraps the value in one or two variants depending on its version.
int unwrap(QVariant value) {
  // Both tests must hold, so the loop opens only values actually stored as a QDBusVariant and
  // stops at the inner value.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const int number = value.toInt(&ok);
  // A value that is not a number gives 0, which isLightFor treats like no preference.
  return ok ? number : 0;
}

bool paletteIsLight() {
  return QGuiApplication::palette().color(QPalette::Window).lightness() >= 128;
}

}  // namespace

ColourScheme::ColourScheme(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusInterface settings(QLatin1String(kService), QLatin1String(kPath),
                            QLatin1String(kInterface), bus);
    settings.setTimeout(1000);  // a missing portal must not hold up the start
    const QDBusReply<QVariant> reply =
        settings.call(QStringLiteral("Read"), QLatin1String(kGroup), QLatin1String(kKey));
    // A failed read leaves portalValue_ at 0, so the palette decides the first scheme.
    if (reply.isValid()) portalValue_ = unwrap(reply.value());
    // The signal is connected whatever the read gave, so later portal changes are followed either
    // way.
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  }
  light_ = isLightFor(portalValue_, paletteIsLight());
}

bool ColourScheme::isLightFor(int portalValue, bool paletteLight) {
  // Only 1 and 2 override the palette; 0 and any other number fall through to it.
  if (portalValue == 1) return false;
  if (portalValue == 2) return true;
  return paletteLight;
}

void ColourScheme::onSettingChanged(const QString& group, const QString& key,
                                    const QDBusVariant& value) {
  if (group == QLatin1String(kGroup) && key == QLatin1String(kKey)) update(unwrap(value.variant()));
}

void ColourScheme::update(int portalValue) {
  portalValue_ = portalValue;
  // The palette is asked afresh at each update, and light_ is compared so that a repeated value
  // emits nothing.
  const bool light = isLightFor(portalValue_, paletteIsLight());
  if (light == light_) return;
  light_ = light;
  Q_EMIT changed(light_);
}

}  // namespace quillet::host
