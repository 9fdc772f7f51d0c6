#include "host/common/tray_menu_texts.h"

namespace quillet::host {

namespace {

struct LanguageTexts {
  const wchar_t* code;
  const wchar_t* open;
  const wchar_t* quit;
};

// In the order the codes are compared. Chinese has two rows; the Traditional
// one is picked by the script or region subtags below.
constexpr LanguageTexts kTraditionalChinese = {L"zh", L"打開 Quillet", L"結束"};
constexpr LanguageTexts kLanguages[] = {
    {L"zh", L"打开 Quillet", L"退出"},      {L"da", L"Åbn Quillet", L"Afslut"},
    {L"de", L"Quillet öffnen", L"Beenden"}, {L"es", L"Abrir Quillet", L"Salir"},
    {L"fr", L"Ouvrir Quillet", L"Quitter"}, {L"ja", L"Quillet を開く", L"終了"},
    {L"ko", L"Quillet 열기", L"종료"},      {L"en", L"Open Quillet", L"Quit"},
};
constexpr const wchar_t* kTraditionalSubtags[] = {L"hant", L"tw", L"hk", L"mo"};

}  // namespace

bool hasSubtag(std::wstring_view rest, std::wstring_view subtag) {
  std::wstring framedRest = L"-";
  framedRest.append(rest).append(L"-");
  std::wstring framedSubtag = L"-";
  framedSubtag.append(subtag).append(L"-");
  return framedRest.find(framedSubtag) != std::wstring::npos;
}

bool matchTrayMenuTexts(std::wstring_view tag, std::wstring& openText, std::wstring& quitText) {
  // Only A-Z are folded: the codes compared against are ASCII, and a locale-
  // dependent fold could turn a foreign letter into a match.
  std::wstring lower(tag);
  for (wchar_t& c : lower)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');

  const std::size_t hyphen = lower.find(L'-');
  const std::wstring_view whole(lower);
  const std::wstring_view primary = whole.substr(0, hyphen);
  const std::wstring_view rest =
      hyphen == std::wstring::npos ? std::wstring_view() : whole.substr(hyphen + 1);
  if (primary.size() != 2) return false;

  for (const LanguageTexts& language : kLanguages) {
    if (primary != language.code) continue;
    const LanguageTexts* chosen = &language;
    if (primary == L"zh")
      for (const wchar_t* subtag : kTraditionalSubtags)
        if (hasSubtag(rest, subtag)) chosen = &kTraditionalChinese;
    openText = chosen->open;
    quitText = chosen->quit;
    return true;
  }
  return false;
}

}  // namespace quillet::host
