/*
 * Keeps the bound engine context and a test-installed messenger in two file-level pointers.
 * appMessenger prefers the installed one over the context's.
 */
#include "app/platform/engine_binding.h"

#include "core/awaitables.h"

namespace quillet {

namespace {
engine::EngineContext* context = nullptr;
codec::BinaryMessenger* installedMessenger = nullptr;
}  // namespace

void bindEngine(engine::EngineContext* engineContext) {
  context = engineContext;
}

engine::EngineContext* boundEngine() {
  return context;
}

codec::BinaryMessenger* appMessenger() {
  if (installedMessenger) return installedMessenger;
  return context ? &context->messenger() : nullptr;
}

ScopedInProcessMessenger::ScopedInProcessMessenger()
    : messenger_(&postToEventLoop), previous_(installedMessenger) {
  installedMessenger = &messenger_;
}

ScopedInProcessMessenger::~ScopedInProcessMessenger() {
  // Restoring the saved pointer means nested scopes must end in the reverse order of their
  // creation.
  installedMessenger = previous_;
}

}  // namespace quillet
