// What an app module sees of the Windows engine: the context its entry point
// receives. The module is a DLL ("data\app.so" beside the program) that
// exports QUILLET_APP_ENTRY_SYMBOL with C linkage; the engine calls it once,
// on the main thread, before the host registers its plug-ins and channels.
// Messages the entry point sends are delivered in a later turn of the message
// loop, when those handlers are in place.
//
// The module may also export QUILLET_WINDOWS_APP_END_SYMBOL: the engine calls
// it once, on the main thread, when the application ends, however it ends
// (the tray's "Quit", the end of the user's session, the app's own exit
// request), while the engine, its messenger and the host's channels still
// work, and goes on only when it returns. The module finishes there what must
// not be lost (its pages save, its writes finish), running the message loop
// itself while it waits. A module without it is not told.
//
// Module and program are built by the same compiler and share the C run
// time's heap, so the standard containers may cross between them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/codec/binary_messenger.h"
#include "engine/embedding/app_interface.h"

namespace quillet::engine::windows {

class AppContext {
 public:
  // The messenger through which the app reaches the host's and the plug-ins'
  // channels. Lives as long as the engine; use it on the main thread only.
  virtual codec::BinaryMessenger& messenger() = 0;

  // The engine's view, a child window the app may draw into.
  virtual HWND view() const = 0;

  // The user's preferred UI languages as BCP 47 tags, most preferred first.
  virtual std::vector<std::string> preferredLocales() const = 0;

  // The program's arguments after its name, as UTF-8 strings.
  virtual std::vector<std::string> arguments() const = 0;

  // Ends the application: the message loop ends in its next turn. Nothing
  // can veto it.
  virtual void requestAppExit(int exitCode) = 0;

 protected:
  ~AppContext() = default;
};

}  // namespace quillet::engine::windows

#define QUILLET_WINDOWS_APP_END_SYMBOL "QuilletAppEnd"

extern "C" {
typedef void (*QuilletWindowsAppEntry)(quillet::engine::windows::AppContext* context);
typedef void (*QuilletWindowsAppEnd)();
}
