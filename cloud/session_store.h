// Where the signed-in session (its refresh token and the user's profile) is
// kept between runs: the system keyring (Secret Service) when one answers,
// nowhere otherwise. The session is a secret: it never goes to a log or to a
// plain file.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "core/task.h"

namespace quillet::cloud {

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // The stored session, or nothing (none stored, or no keyring answered).
  virtual quillet::Task<std::optional<QByteArray>> load() = 0;
  // Replaces / removes the stored session. Started at once and carried out
  // in the order asked, after the call returns.
  virtual void save(QByteArray session) = 0;
  virtual void clear() = 0;
};

// The session of one cloud project in the system keyring. The keyring's
// blocking calls run on a thread of the store's own; an answer that takes
// longer than a few seconds (a keyring waiting for a password prompt nobody
// sees) counts as no keyring.
std::unique_ptr<SessionStore> makeKeyringSessionStore(const QString& projectId,
                                                      const QString& apiKey);

}  // namespace quillet::cloud
