// The app code's entry points: what the module's entry function runs.
#pragma once

#include "core/task.h"

namespace quillet {

// Installs the start-up screen (WindowsStartup), which runs initializeApp()
// once and then shows QuilletApp, as the root of the user interface, and
// returns at once. The engine context must be bound (the module's entry
// function does that).
void main();

// The end of the app, once the event loop has stopped (the module's entry
// function calls it when the application is about to quit), whatever ended
// it: the app's Quit, the host's. In this order:
//   0. every clipboard change that reached the app is stored, and none that
//      comes later is taken in (ClipboardIntake::finishRunsForQuit);
//   1. the user interface goes, so that every page does what it does when it
//      is left (the edit page saves);
//   2. every store write asked for until then runs to its end, the events it
//      needs handled here: quitting never drops a write the user made;
//   3. the tasks still waiting (for a cloud reply, a timer) are destroyed,
//      as nothing would resume them any more.
void shutDown();

// The entry point of a separate settings-only application (never started by
// the host): initialises the cloud app, restores the cloud-sync switch, then
// installs the settings application over services without a database. No
// hot keys.
Task<void> settingsMain();

}  // namespace quillet
