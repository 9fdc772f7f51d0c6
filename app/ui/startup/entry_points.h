// The app code's entry points: what the module's entry function runs.
#pragma once

#include "core/task.h"

namespace quillet {

// Installs the start-up screen (WindowsStartup), which runs initializeApp()
// once and then shows QuilletApp, as the root of the user interface, and
// returns at once. The engine context must be bound (the module's entry
// function does that).
void main();

// The entry point of a separate settings-only application (never started by
// the host): initialises the cloud app, restores the cloud-sync switch, then
// installs the settings application over services without a database. No
// hot keys.
Task<void> settingsMain();

}  // namespace quillet
