// Preferences: the app's store of boolean settings that survive restarts.
//
// A store works on one INI file. The running app's store, instance(), is over
// "<application support>/preferences.ini" (see app_paths.h), looked up afresh
// at every call, so a change of the environment takes effect at once; it is
// handed to the screens through AppServices. A store over a file of its own
// serves a test, or anything that must not share the app's file:
//
//   Preferences preferences(folder.filePath("preferences.ini"));
//
// Reads come from what was loaded: reload() picks up what another part of the
// app, or another process, has written since. Everything is synchronous; call
// it on the event loop.
//
// changed() tells that a value differs from what was read before: one was
// stored through this store, or the file was found changed and read again.
// Once watchFile() has been called, the store watches its file (and, until
// the file exists, the nearest folder above it that does), so that a write by
// another store over the same file, in this process or in another one, is
// told as soon as it has been saved:
//
//   connect(preferences, &Preferences::changed, this, [this] { readMyFlag(); });
//   preferences->watchFile();
#pragma once

#include <QAnyStringView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QFileSystemWatcher;
class QSettings;

namespace quillet {

// The keys; each key's text is its name.
inline constexpr char prefkeySyncWithCloud[] = "prefkeySyncWithCloud";
inline constexpr char prefkeySoundEffects[] = "prefkeySoundEffects";
inline constexpr char prefkeyAnimationEffects[] = "prefkeyAnimationEffects";
inline constexpr char prefkeyOpenDetailOnItemTap[] = "prefkeyOpenDetailOnItemTap";

// Their values when the store has none.
inline constexpr bool prefkeySyncWithCloudWhenMissing = false;
inline constexpr bool prefkeySoundEffectsWhenMissing = true;
inline constexpr bool prefkeyAnimationEffectsWhenMissing = true;
inline constexpr bool prefkeyOpenDetailOnItemTapWhenMissing = false;

class Preferences : public QObject {
  Q_OBJECT

 public:
  // The running app's store, over defaultFilePath().
  static Preferences& instance();
  // A store over the INI file at `filePath` (made when first written).
  explicit Preferences(QString filePath);
  ~Preferences() override;

  // Re-reads the file, and tells changed() when a value differs from before.
  // Throws StateError when it exists but cannot be read; a malformed line is
  // skipped.
  void reload();
  // The stored boolean, or std::nullopt when the key is missing (or holds
  // something that is not a boolean).
  std::optional<bool> getBool(QAnyStringView key);
  // The stored boolean, or `whenMissing`:
  //   getBool(prefkeySoundEffects, prefkeySoundEffectsWhenMissing)
  bool getBool(QAnyStringView key, bool whenMissing) { return getBool(key).value_or(whenMissing); }
  // Stores the boolean and writes the file at once, and tells changed() when
  // it differs from the value before. False when it could not be written (the
  // folder cannot be made, the file cannot be replaced); the value is then not
  // kept either.
  bool setBool(QAnyStringView key, bool value);

  // From now on changed() also tells of writes made by others (see the top
  // of this file). Needs the application object.
  void watchFile();

  // The file this store works on now.
  QString filePath() const;
  // The running app's preferences file in the current environment.
  static QString defaultFilePath();

  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

 Q_SIGNALS:
  void changed();

 private:
  Preferences() = default;
  QSettings& settings();
  // Every value the file held when last read or written.
  QVariantMap values();
  // Points the watcher at the file and its folder as they are now.
  void aimWatcher();
  // Something changed at the watched paths: read the file again.
  void fileTouched();
  // Emits changed() when the values differ from those seen before (other
  // stores over the same file in this process share what Qt read of it, so
  // the values before a reload may be new already).
  void tellChanges();

  QString fixedPath_;  // empty: follow defaultFilePath()
  std::unique_ptr<QSettings> settings_;
  // Made by watchFile(); a child of the application, so that it goes before
  // the event loop does.
  QPointer<QFileSystemWatcher> watcher_;
  QVariantMap seen_;
};

}  // namespace quillet
