// FakeEngine: the part of the engine the screens use — the preferred locales
// (settable, as after a change of the system's language) — bound as the app's
// engine for the fixture's lifetime.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/platform/engine_binding.h"
#include "core/awaitables.h"
#include "engine/codec/local_messenger.h"

namespace quillet::test {

class FakeEngine : public engine::EngineContext {
 public:
  explicit FakeEngine(std::vector<std::string> locales = {"en-US"}) : locales_(std::move(locales)) {
    bindEngine(this);
  }
  ~FakeEngine() {
    root_.reset();
    bindEngine(nullptr);
  }

  void setPreferredLocales(std::vector<std::string> locales) { locales_ = std::move(locales); }

  // Nobody answers here: a test that talks to the host or the plug-ins
  // installs its own messenger (FakeHost), which the app then uses instead.
  codec::BinaryMessenger& messenger() override { return messenger_; }
  void setRootWidget(QWidget* root) override { root_.reset(root); }
  std::vector<std::string> preferredLocales() const override { return locales_; }
  std::vector<std::string> arguments() const override { return {}; }
  void requestAppExit(int) override {}

  QWidget* root() const { return root_.get(); }

 private:
  codec::LocalMessenger messenger_{&postToEventLoop};
  std::vector<std::string> locales_;
  std::unique_ptr<QWidget> root_;
};

}  // namespace quillet::test
