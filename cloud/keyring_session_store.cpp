// SessionStore over libsecret's synchronous API.
//
// libsecret talks to the Secret Service over D-Bus. Asking it when no
// keyring daemon runs would make the bus start one ("activation"), and a
// freshly started keyring may wait for a password prompt that nobody can
// answer; so the store first asks the bus whether the service is already
// there, and keeps nothing otherwise.
#include <libsecret/secret.h>

#include <QFileInfo>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "cloud/session_store.h"
#include "core/awaitables.h"
#include "core/completer.h"

namespace quillet::cloud {
namespace {

constexpr int kKeyringTimeoutMs = 5000;

const SecretSchema* sessionSchema() {
  static const SecretSchema schema = {"com.vessant.orrel.quillet.CloudSession",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"project", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"apiKey", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Whether a Secret Service runs on the session bus now, without starting one.
bool keyringRuns() {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    // Without the variable GLib looks for the bus in the runtime folder and
    // otherwise would launch one of its own: only the first is wanted.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))) return false;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // GLib ends the whole program when its session bus goes away unless told
  // otherwise; losing the keyring only means sessions are not kept.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kKeyringTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The jobs of one store, run one after the other on a thread that exists
// while there are jobs. Shared with that thread, so a store that goes away
// while a job blocks leaves the thread nothing dangling.
struct Worker {
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  bool running = false;

  static void post(const std::shared_ptr<Worker>& worker, std::function<void()> job) {
    std::lock_guard lock(worker->mutex);
    worker->jobs.push_back(std::move(job));
    if (worker->running) return;
    worker->running = true;
    std::thread([worker] {
      for (;;) {
        std::function<void()> next;
        {
          std::lock_guard lock(worker->mutex);
          if (worker->jobs.empty()) {
            worker->running = false;
            return;
          }
          next = std::move(worker->jobs.front());
          worker->jobs.pop_front();
        }
        next();
      }
    }).detach();
  }
};

class KeyringSessionStore : public SessionStore {
 public:
  KeyringSessionStore(const QString& projectId, const QString& apiKey)
      : project_(projectId.toUtf8()),
        apiKey_(apiKey.toUtf8()),
        worker_(std::make_shared<Worker>()) {}

  quillet::Task<std::optional<QByteArray>> load() override {
    quillet::Completer<std::optional<QByteArray>> completer;
    Worker::post(worker_, [completer, project = project_, apiKey = apiKey_]() mutable {
      std::optional<QByteArray> result;
      if (keyringRuns()) {
        GError* error = nullptr;
        gchar* secret =
            secret_password_lookup_sync(sessionSchema(), nullptr, &error, "project",
                                        project.constData(), "apiKey", apiKey.constData(), nullptr);
        if (secret) {
          result = QByteArray(secret);
          secret_password_free(secret);
        }
        g_clear_error(&error);
      }
      quillet::postToEventLoop([completer, result]() mutable { completer.complete(result); });
    });
    // A keyring that does not answer in time is no keyring.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout,
                     [completer]() mutable { completer.complete(std::nullopt); });
    timeout.start(kKeyringTimeoutMs);
    co_return co_await completer.task();
  }

  void save(QByteArray session) override {
    Worker::post(worker_, [session, project = project_, apiKey = apiKey_] {
      if (!keyringRuns()) return;
      GError* error = nullptr;
      secret_password_store_sync(
          sessionSchema(), SECRET_COLLECTION_DEFAULT, "Quillet cloud session", session.constData(),
          nullptr, &error, "project", project.constData(), "apiKey", apiKey.constData(), nullptr);
      g_clear_error(&error);
    });
  }

  void clear() override {
    Worker::post(worker_, [project = project_, apiKey = apiKey_] {
      if (!keyringRuns()) return;
      GError* error = nullptr;
      secret_password_clear_sync(sessionSchema(), nullptr, &error, "project", project.constData(),
                                 "apiKey", apiKey.constData(), nullptr);
      g_clear_error(&error);
    });
  }

 private:
  QByteArray project_;
  QByteArray apiKey_;
  std::shared_ptr<Worker> worker_;
};

}  // namespace

std::unique_ptr<SessionStore> makeKeyringSessionStore(const QString& projectId,
                                                      const QString& apiKey) {
  return std::make_unique<KeyringSessionStore>(projectId, apiKey);
}

}  // namespace quillet::cloud
