/*
 * Tests that systemLocalizations and resolveSystemLocale read the bound engine's preferred locales
 * afresh on each call. They fall back to English when the list is empty, holds nothing supported,
 * throws, or when no engine is bound. The fixture binds a FakeEngine in its constructor and
 * unbinds it in its destructor, so no test leaves the binding pointing at a destroyed engine.
 */
#include "app/l10n/system_localizations.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/platform/engine_binding.h"
#include "tests/app/l10n/printers.h"

namespace quillet {
namespace {

// An engine whose preferred locales the test sets, or fails to report.
class FakeEngine : public engine::EngineContext {
 public:
  codec::BinaryMessenger& messenger() override { return messenger_; }
  void setRootWidget(QWidget*) override {}
  std::vector<std::string> preferredLocales() const override {
    // The code under test must catch this throw and answer English.
    if (fails) throw std::runtime_error("no locale information");
    return locales;
  }
  std::vector<std::string> arguments() const override { return {}; }
  void requestAppExit(int) override {}

  std::vector<std::string> locales;
  bool fails = false;

 private:
  codec::LocalMessenger messenger_{[](std::function<void()>) {}};
};

class SystemLocalizationsTest : public testing::Test {
 protected:
  SystemLocalizationsTest() { bindEngine(&engine_); }
  // Unbinds before engine_ is destroyed, since members are destroyed after the destructor body
  // runs.
  ~SystemLocalizationsTest() override { bindEngine(nullptr); }

  FakeEngine engine_;
};

TEST_F(SystemLocalizationsTest, FollowsTheEnginesPreferredLocalesAtEachCall) {
  // pt-BR is skipped as unsupported, so the German text proves that the second entry was used.
  engine_.locales = {"pt-BR", "de-DE"};
  EXPECT_EQ(systemLocalizations().googleBrowserInvalid(), "Ungültige Anmeldeanfrage.");
  // Changing the list between calls must change the answer, so nothing is cached from the first
  // call.
  engine_.locales = {"zh-HK", "en-US"};
  EXPECT_EQ(resolveSystemLocale(), (AppLocale{"zh", "Hant", {}}));
  EXPECT_EQ(systemLocalizations().googleBrowserInvalid(), "登入要求無效。");
}

TEST_F(SystemLocalizationsTest, FallsBackToEnglish) {
  const AppLocalizations& english = lookupAppLocalizations(AppLocale{"en", {}, {}});
  engine_.locales = {};
  EXPECT_EQ(&systemLocalizations(), &english);
  engine_.locales = {"pt-BR", "yue-HK"};
  EXPECT_EQ(&systemLocalizations(), &english);
  engine_.locales = {"ja-JP"};
  engine_.fails = true;
  EXPECT_EQ(&systemLocalizations(), &english);
  EXPECT_EQ(resolveSystemLocale(), (AppLocale{"en", {}, {}}));
  bindEngine(nullptr);
  // With no engine bound, the preferred list is nullopt, not an empty list.
  EXPECT_EQ(preferredSystemLocales(), std::nullopt);
  EXPECT_EQ(&systemLocalizations(), &english);
}

}  // namespace
}  // namespace quillet
