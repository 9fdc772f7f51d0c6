// The program's arguments for the app's entry point.
#pragma once

#include <string>
#include <vector>

namespace quillet::host {

// The arguments of commandLine (as GetCommandLineW gives it) after the
// program's name, split by the shell's rules and converted to UTF-8. An
// argument that is not valid UTF-16 (an unpaired surrogate) becomes an empty
// string in its place; a command line that cannot be split gives none.
std::vector<std::string> entryArguments(const wchar_t* commandLine);

}  // namespace quillet::host
