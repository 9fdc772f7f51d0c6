/*
 * Decides whether a URL may be opened and, if so, opens it through the Windows shell, answering
 * the shared launcher channel with whether that worked. Each call reaches the registered
 * ChannelPlugin's handler, which passes it to handleUrlLauncherCall along with openExternally as
 * the way to open a URL. openExternally refuses anything isLaunchableUrl rejects before converting
 * it to UTF-16 for ShellExecuteW.
 */
#include "plugins/url_launcher/windows/url_launcher_plugin.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "engine/codec/method_channel.h"
#include "engine/windows/plugin_registrar.h"
#include "engine/windows/text_encoding.h"
#include "plugins/common/channel_plugin.h"

namespace quillet::plugins {

bool isLaunchableUrl(std::string_view url) {
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  // The scheme is copied so it can be lower-cased in place; an empty scheme (a leading ':') passes
  // the letter loop but matches no allowed scheme.
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (!(c >= 'a' && c <= 'z')) return false;
  }
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "mailto") return !rest.empty();
  if (scheme != "http" && scheme != "https") return false;
  if (rest.substr(0, 2) != "//") return false;
  // With no '/', '?' or '#' after the "//", find_first_of gives npos, and substr clamps to the
  // end, so the whole rest is the authority.
  const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  const std::size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

namespace {

bool openExternally(const std::string& url) {
  if (!isLaunchableUrl(url)) return false;
  const auto wide = engine::windows::toUtf16(url);
  if (!wide) return false;
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; smaller values are error codes.
  return result > 32;
}

}  // namespace

void registerUrlLauncherPlugin(engine::windows::PluginRegistrar* registrar) {
  registrar->addPlugin(std::make_unique<ChannelPlugin>(
      registrar->messenger(), kUrlLauncherChannel,
      [](const codec::MethodCall& call, std::unique_ptr<codec::MethodResult> result) {
        handleUrlLauncherCall(call, *result, openExternally);
      }));
}

}  // namespace quillet::plugins
