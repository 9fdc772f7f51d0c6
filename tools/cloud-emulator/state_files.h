// Small file helpers for the state folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace emulator {

// The whole file, or nothing when it does not exist; throws when it exists
// but cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Replaces the file as a whole (a temporary file renamed over it), so that a
// crash leaves either the old or the new content. Owner-only permissions.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace emulator
