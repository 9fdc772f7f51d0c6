/*
 * Turns any failure into one line: the app's errors as "kind: message", other exceptions as
 * what(), anything else as "unknown error", and null as "(no error)".
 */
#include "core/errors.h"

namespace quillet {

QString describeError(const std::exception& error) {
  if (auto* app = dynamic_cast<const AppError*>(&error))
    return app->kind() + QStringLiteral(": ") + app->message();
  return QString::fromUtf8(error.what());
}

QString describeError(std::exception_ptr error) {
  if (!error) return QStringLiteral("(no error)");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return describeError(e);
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace quillet
