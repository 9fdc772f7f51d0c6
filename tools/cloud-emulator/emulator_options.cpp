/*
 * Turns the command line into EmulatorOptions: parseOptions walks argv once, a flag that takes a
 * value consumes the next argument, a repeated flag overwrites the earlier one, and the first bad
 * or unknown argument stops the walk with its reason followed by kUsage.
 */
#include "tools/cloud-emulator/emulator_options.h"

#include <charconv>
#include <string_view>

namespace emulator {

const char kUsage[] =
    "usage: cloud-emulator [--port N] [--http] [--data-dir DIR] [--project-id ID]\n"
    "                      [--api-key KEY] [--oauth-client ID:SECRET[:web]]...\n"
    "                      [--keep-alive-seconds N]\n"
    "See tools/cloud-emulator/README.md.\n";

namespace {

// Accepts only text that is wholly a number within [low, high]: "80x", "" and "70000" for a port
// all yield nothing.
std::optional<int> number(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// "ID:SECRET" or "ID:SECRET:web" (desktop is the default type).
std::optional<OAuthClient> client(std::string_view text) {
  // Splits at the first two colons: "app:s1:web" gives id app, secret s1 and desktop false, while
  // ":s1", "app::web" and "app:s1:" (empty type) are refused.
  size_t first = text.find(':');
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  OAuthClient c;
  c.id = std::string(text.substr(0, first));
  std::string_view rest = text.substr(first + 1);
  size_t second = rest.find(':');
  c.secret = std::string(rest.substr(0, second));
  if (second != std::string_view::npos) {
    std::string_view type = rest.substr(second + 1);
    if (type == "web")
      c.desktop = false;
    else if (type != "desktop")
      return std::nullopt;
  }
  if (c.secret.empty()) return std::nullopt;
  return c;
}

}  // namespace

std::optional<EmulatorOptions> parseOptions(int argc, char** argv, std::string* error) {
  EmulatorOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Advances i past the value it returns, so the loop does not read that value as a flag; a flag
    // at the end of argv gets nothing.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    // Returns nullopt so each branch can return it straight from parseOptions.
    auto bad = [&](std::string_view why) {
      *error = std::string(why) + "\n" + kUsage;
      return std::nullopt;
    };
    if (arg == "--http") {
      options.plainHttp = true;
    } else if (arg == "--port") {
      auto v = value();
      auto port = v ? number(*v, 0, 65535) : std::nullopt;
      if (!port) return bad("--port needs a number from 0 to 65535");
      options.port = *port;
    } else if (arg == "--data-dir") {
      auto v = value();
      if (!v || v->empty()) return bad("--data-dir needs a folder");
      options.dataDir = std::string(*v);
    } else if (arg == "--project-id") {
      auto v = value();
      if (!v || v->empty()) return bad("--project-id needs a value");
      options.projectId = std::string(*v);
    } else if (arg == "--api-key") {
      auto v = value();
      if (!v || v->empty()) return bad("--api-key needs a value");
      options.apiKey = std::string(*v);
    } else if (arg == "--oauth-client") {
      auto v = value();
      auto c = v ? client(*v) : std::nullopt;
      if (!c) return bad("--oauth-client needs ID:SECRET or ID:SECRET:web");
      // Clients are keyed by id, so a second client with the same id replaces the first.
      options.oauthClients[c->id] = *c;
    } else if (arg == "--keep-alive-seconds") {
      auto v = value();
      auto seconds = v ? number(*v, 1, 3600) : std::nullopt;
      if (!seconds) return bad("--keep-alive-seconds needs a number from 1 to 3600");
      options.keepAliveSeconds = *seconds;
    } else if (arg == "--help" || arg == "-h") {
      *error = kUsage;
      return std::nullopt;
    } else {
      return bad("unknown argument " + std::string(arg));
    }
  }
  return options;
}

}  // namespace emulator
