// The user's preferred UI languages as the system lists them.
#pragma once

#include <string>
#include <vector>

namespace quillet::engine::windows {

// The thread's preferred UI languages as language names ("de-DE",
// "zh-Hant-TW"), merged with the user's and the system's fallback
// languages, in order of preference; empty when the system cannot say.
std::vector<std::wstring> preferredUiLanguages();

}  // namespace quillet::engine::windows
