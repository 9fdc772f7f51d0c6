// Plugin: base of the plug-in objects an engine keeps alive for a registrar
// (PluginRegistrar::addPlugin) until the engine goes. Plain C++, shared by the
// engines of both platforms.
#pragma once

namespace quillet::engine {

class Plugin {
 public:
  virtual ~Plugin() = default;
};

}  // namespace quillet::engine
