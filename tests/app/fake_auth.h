// FakeAuth: the cloud authentication without a cloud. Tests sign users in
// and out by hand; listeners get the user at once and after every change.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "cloud/auth.h"
#include "core/errors.h"
#include "core/stream.h"

namespace quillet::test {

class FakeAuth : public cloud::Auth {
 public:
  std::optional<cloud::User> currentUser() const override { return user_; }
  Stream<std::optional<cloud::User>> userChanges() const override {
    return Stream<std::optional<cloud::User>>([this](auto onData, auto onError) {
      Subscription subscription = changes_.stream().listen(onData, onError);
      onData(user_);
      return subscription;
    });
  }
  // Through the test's handler, which yields the user to sign in (or fails).
  Task<cloud::User> signInWithCredential(cloud::GoogleCredential credential) override {
    if (!onSignIn) throw StateError(QStringLiteral("not used"));
    cloud::User user = co_await onSignIn(std::move(credential));
    setUser(user);
    co_return user;
  }
  Task<cloud::User> linkWithCredential(cloud::GoogleCredential credential) override {
    if (!onLink) throw StateError(QStringLiteral("not used"));
    cloud::User user = co_await onLink(std::move(credential));
    setUser(user);
    co_return user;
  }
  void signOut() override { setUser(std::nullopt); }
  Task<QString> idToken(bool) override { throw StateError(QStringLiteral("not used")); }

  void signIn(const QString& uid) { setUser(cloud::User{.uid = uid}); }
  void signIn(cloud::User user) { setUser(std::move(user)); }
  // Changes the signed-in user without telling the listeners yet, as happens
  // between a sign-in and the delivery of its change event.
  void switchQuietly(const QString& uid) { user_ = cloud::User{.uid = uid}; }

  std::function<Task<cloud::User>(cloud::GoogleCredential)> onSignIn;
  std::function<Task<cloud::User>(cloud::GoogleCredential)> onLink;

 private:
  void setUser(std::optional<cloud::User> user) {
    user_ = std::move(user);
    changes_.add(user_);
  }
  std::optional<cloud::User> user_;
  StreamController<std::optional<cloud::User>> changes_;
};

}  // namespace quillet::test
