// The two texts of the tray menu in the user's language.
//
// The menu belongs to the host, not to the app, so it cannot use the app's
// message catalogue; it carries its own small table for the languages the app
// speaks. Tags are BCP 47 language tags as the system lists them ("de-DE",
// "zh-Hant-TW"); wide strings, as the Windows host gets them.
#pragma once

#include <string>
#include <string_view>

namespace quillet::host {

// Sets openText and quitText from the tag's primary language subtag (letter
// case ignored) and returns true; returns false and leaves both unchanged
// when the subtag is not two letters long or not one of zh, da, de, es, fr,
// ja, ko, en. Chinese gets the Traditional texts when the rest of the tag has
// a subtag hant, tw, hk or mo, else the Simplified ones.
bool matchTrayMenuTexts(std::wstring_view tag, std::wstring& openText, std::wstring& quitText);

// True when subtag is one of the hyphen-separated parts of rest (rest is the
// part of a tag after its primary subtag, already in lower case).
bool hasSubtag(std::wstring_view rest, std::wstring_view subtag);

// The menu texts of the first tag in preferred (in order) that matches, else
// the English ones. Returns them as {open, quit}.
struct TrayMenuTexts {
  std::wstring open;
  std::wstring quit;
};
template <typename Tags>
TrayMenuTexts chooseTrayMenuTexts(const Tags& preferred) {
  TrayMenuTexts texts;
  for (const std::wstring& tag : preferred)
    if (matchTrayMenuTexts(tag, texts.open, texts.quit)) return texts;
  matchTrayMenuTexts(L"en", texts.open, texts.quit);
  return texts;
}

}  // namespace quillet::host
