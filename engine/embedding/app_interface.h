// What the app code module sees of the engine: pure interfaces and the entry
// point's name and signature. The app module includes this header (and the
// codec, which it compiles in) but links nothing of the engine: it reaches the
// engine only through the EngineContext its entry point receives.
//
// The engine loads the module (data/libapp.so beside the program), looks up
// the entry point by name and calls it once, on the event-loop thread, after
// the host has created the engine and before the host registers its plug-ins
// and channels. Messages the entry point sends are delivered in a later turn
// of the event loop, when those handlers are in place.
#pragma once

#include <string>
#include <vector>

#include "engine/codec/binary_messenger.h"

class QWidget;

namespace quillet::engine {

class EngineContext {
 public:
  // The messenger through which the app reaches the host's and the
  // plug-ins' channels. Lives as long as the engine.
  virtual codec::BinaryMessenger& messenger() = 0;

  // Installs the root of the user interface in the engine's view, which
  // takes ownership and deletes an earlier root. The root fills the view.
  virtual void setRootWidget(QWidget* root) = 0;

  // The user's preferred UI locales as BCP 47 tags ("de-DE", "zh-Hant-TW"),
  // most preferred first.
  virtual std::vector<std::string> preferredLocales() const = 0;

  // The arguments the host passed on (the program's arguments after its
  // name), as UTF-8 strings.
  virtual std::vector<std::string> arguments() const = 0;

  // Ends the application with exitCode. Nothing can veto it: the event loop
  // ends in its next turn and the program exits with exitCode.
  virtual void requestAppExit(int exitCode) = 0;

 protected:
  ~EngineContext() = default;
};

}  // namespace quillet::engine

// The default entry point of the app module, looked up by this name with C
// linkage. It must not throw; the context stays valid while the engine lives.
#define QUILLET_APP_ENTRY_SYMBOL "QuilletAppMain"
extern "C" {
typedef void (*QuilletAppEntry)(quillet::engine::EngineContext* context);
}
