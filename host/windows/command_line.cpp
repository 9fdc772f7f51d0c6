/*
 * Splits a command line with CommandLineToArgvW and converts each argument to UTF-8.
 */
#include "host/windows/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/windows/text_encoding.h"

namespace quillet::host {

std::vector<std::string> entryArguments(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
  if (arguments == nullptr) return {};
  std::vector<std::string> result;
  // Starts at 1 to skip the program's name.
  for (int i = 1; i < count; ++i)
    result.push_back(engine::windows::toUtf8(arguments[i]).value_or(std::string()));
  // Frees the array CommandLineToArgvW allocated.
  LocalFree(arguments);
  return result;
}

}  // namespace quillet::host
