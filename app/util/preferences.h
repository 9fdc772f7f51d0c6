// Preferences: the app's store of boolean settings that survive restarts.
//
// One shared instance over an INI file, "<application support>/preferences.ini"
// (see app_paths.h). The file is looked up afresh at every call, so a change of
// the environment (tests do that) takes effect at once. Reads come from what
// was loaded: reload() picks up what another part of the app, or another
// process, has written since. Everything is synchronous; call it on the event
// loop.
#pragma once

#include <QAnyStringView>
#include <QString>

#include <memory>
#include <optional>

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

class Preferences {
 public:
  static Preferences& instance();
  ~Preferences();

  // Re-reads the file. Throws StateError when it exists but cannot be read; a
  // malformed line is skipped.
  void reload();
  // The stored boolean, or std::nullopt when the key is missing (or holds
  // something that is not a boolean).
  std::optional<bool> getBool(QAnyStringView key);
  // The stored boolean, or `whenMissing`:
  //   getBool(prefkeySoundEffects, prefkeySoundEffectsWhenMissing)
  bool getBool(QAnyStringView key, bool whenMissing) { return getBool(key).value_or(whenMissing); }
  // Stores the boolean and writes the file at once. False when it could not be
  // written (the folder cannot be made, the file cannot be replaced); the value
  // is then not kept either.
  bool setBool(QAnyStringView key, bool value);

  // The file the preferences live in now.
  static QString filePath();

  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

 private:
  Preferences();
  QSettings& settings();

  std::unique_ptr<QSettings> settings_;
};

}  // namespace quillet
