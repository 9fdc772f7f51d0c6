#include "tests/cloud/kit_fixture.h"

#include "cloud/json.h"

namespace quillet::cloud::test {

const BadReply kBadReplies[4] = {
    {quillet::test::CloudEmulator::Fault::ServerError, "unavailable"},
    {quillet::test::CloudEmulator::Fault::MalformedJson, "invalid-response"},
    {quillet::test::CloudEmulator::Fault::WrongContentType, "invalid-response"},
    {quillet::test::CloudEmulator::Fault::Cut, "network-request-failed"},
};

QString errorCode(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudError& e) {
    return e.code();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

void EventLog::listen(const quillet::Stream<DataSnapshot>& stream) {
  subscription = stream.listen([this](const DataSnapshot& snapshot) { events.push_back(snapshot); },
                               [this](std::exception_ptr error) { errors << errorCode(error); });
}

QStringList EventLog::keys() const {
  QStringList keys;
  for (const auto& event : events) keys << event.key();
  return keys;
}

QStringList EventLog::lines() const {
  QStringList lines;
  for (const auto& event : events)
    lines << event.key() + QLatin1Char('=') + QString::fromUtf8(toJson(event.value()));
  return lines;
}

bool EventLog::waitForCount(std::size_t count) {
  return quillet::waitUntil([&] { return events.size() >= count; });
}

KitTest::KitTest(quillet::test::CloudEmulator::Options options)
    : emulator_(std::make_unique<quillet::test::CloudEmulator>(options)) {}

KitTest::~KitTest() {
  stopKit();
}

App* KitTest::startKit(bool persistence) {
  app_ = quillet::waitFor(App::initializeApp(emulator_->appOptions()));
  if (persistence) app_->database().setPersistenceEnabled(true);
  return app_;
}

void KitTest::stopKit() {
  App::deleteDefaultAppForTesting();
  app_ = nullptr;
}

User KitTest::signIn(const QString& sub, const QString& email) {
  const QString token = emulator_->mintGoogleIdToken(quillet::test::GoogleTestAccount(
      sub, email.isEmpty() ? sub + QStringLiteral("@example.com") : email,
      QStringLiteral("User ") + sub));
  return quillet::waitFor(app_->auth().signInWithCredential({token, {}}));
}

}  // namespace quillet::cloud::test
