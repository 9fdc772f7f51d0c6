/*
 * Turns the failing HTTP replies of the authentication, database and storage services into
 * CloudError values carrying a code, a message and the HTTP status. Each service function reads
 * the JSON error body and falls back to "HTTP <status>" when the body has no message. Database and
 * storage errors take their code from the status, while authentication errors map the server's
 * message through authErrorCode. isTransient then tells from the code and status whether a later
 * try may succeed.
 */
#include "cloud/rest_errors.h"

#include <QCborMap>
#include <QHash>

#include "cloud/json.h"

namespace quillet::cloud {
namespace {

// The error body as JSON, or null when it is not JSON.
QCborValue errorBody(const HttpReply& reply) {
  // A body that parseJson rejects with an AppError, such as an HTML error page, gives null, and
  // each caller then treats the reply as having no message.
  try {
    return parseJson(reply.body);
  } catch (const quillet::AppError&) {
    return QCborValue(nullptr);
  }
}

// For status 503 this reads "HTTP 503".
QString statusText(const HttpReply& reply) {
  return QStringLiteral("HTTP %1").arg(reply.status);
}

}  // namespace

QString authErrorCode(const QString& serverMessage) {
  static const QHash<QString, QString> codes = {
      {QStringLiteral("FEDERATED_USER_ID_ALREADY_LINKED"),
       QStringLiteral("credential-already-in-use")},
      {QStringLiteral("EMAIL_EXISTS"), QStringLiteral("email-already-in-use")},
      {QStringLiteral("INVALID_IDP_RESPONSE"), QStringLiteral("invalid-credential")},
      {QStringLiteral("INVALID_PENDING_TOKEN"), QStringLiteral("invalid-credential")},
      {QStringLiteral("USER_DISABLED"), QStringLiteral("user-disabled")},
      {QStringLiteral("INVALID_ID_TOKEN"), QStringLiteral("invalid-user-token")},
      {QStringLiteral("INVALID_REFRESH_TOKEN"), QStringLiteral("invalid-user-token")},
      {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired")},
      {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-not-found")},
      {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), QStringLiteral("requires-recent-login")},
      {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests")},
      {QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed")},
      {QStringLiteral("PROVIDER_ALREADY_LINKED"), QStringLiteral("provider-already-linked")},
      {QStringLiteral("INVALID_API_KEY"), QStringLiteral("invalid-api-key")},
      {QStringLiteral("API_KEY_INVALID"), QStringLiteral("invalid-api-key")},
      {QStringLiteral("MISSING_REFRESH_TOKEN"), QStringLiteral("internal-error")},
      {QStringLiteral("INVALID_GRANT_TYPE"), QStringLiteral("internal-error")},
      {QStringLiteral("MISSING_ID_TOKEN"), QStringLiteral("internal-error")},
      {QStringLiteral("NEED_CONFIRMATION"),
       QStringLiteral("account-exists-with-different-credential")},
  };
  // "CODE : detail" carries a detail after the code.
  QString code = serverMessage.section(QStringLiteral(" : "), 0, 0).trimmed();
  // A message that is only whitespace, or that starts with " : ", leaves no code.
  if (code.isEmpty()) return QStringLiteral("internal-error");
  const auto known = codes.constFind(code);
  if (known != codes.constEnd()) return *known;
  // Codes missing from the table are lowered and hyphenated: "invalid_grant" from the token
  // endpoint becomes "invalid-grant", and "SOME_NEW_CODE : detail" becomes "some-new-code".
  code = code.toLower();
  code.replace(QLatin1Char('_'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
  return code;
}

CloudError authError(const HttpReply& reply) {
  const QCborValue body = errorBody(reply);
  // {"error": {"code": 400, "message": "EMAIL_EXISTS"}}; the token endpoint
  // may also answer {"error": "invalid_grant", "error_description": ...}.
  QCborValue error = body.isMap() ? body.toMap().value(QStringLiteral("error")) : QCborValue();
  QString message;
  // error may be an object with a message or a bare string; any other shape leaves message empty.
  if (error.isMap()) message = error.toMap().value(QStringLiteral("message")).toString();
  if (error.isString()) message = error.toString();
  if (message.isEmpty()) {
    // Without a message, a 5xx reply gets only the status text, while a refusal below 500 gets a
    // sentence around it; both use "internal-error".
    if (reply.status >= 500)
      return CloudError(QStringLiteral("internal-error"), statusText(reply), reply.status);
    return CloudError(QStringLiteral("internal-error"),
                      QStringLiteral("The authentication service refused the request (%1)")
                          .arg(statusText(reply)),
                      reply.status);
  }
  // The whole message, detail included, stays the error's message; only its code part is mapped.
  return CloudError(authErrorCode(message), message, reply.status);
}

CloudError databaseError(const HttpReply& reply) {
  const QCborValue body = errorBody(reply);
  // A missing or non-string "error" reads as empty text, which then falls back to the status text.
  QString message =
      body.isMap() ? body.toMap().value(QStringLiteral("error")).toString() : QString();
  if (message.isEmpty()) message = statusText(reply);
  QString code;
  switch (reply.status) {
    case 401:
    case 403:
      code = QStringLiteral("permission-denied");
      break;
    case 400:
      code = QStringLiteral("invalid-argument");
      break;
    case 404:
      code = QStringLiteral("not-found");
      break;
    default:
      code = reply.status >= 500 ? QStringLiteral("unavailable") : QStringLiteral("unknown");
  }
  return CloudError(code, message, reply.status);
}

CloudError storageError(const HttpReply& reply) {
  const QCborValue body = errorBody(reply);
  QString message;
  if (body.isMap()) {
    const QCborValue error = body.toMap().value(QStringLiteral("error"));
    // Storage nests the message in an "error" object, but a bare string "error" is taken as the
    // message too.
    message = error.isMap() ? error.toMap().value(QStringLiteral("message")).toString()
                            : error.toString();
  }
  if (message.isEmpty()) message = statusText(reply);
  QString code;
  switch (reply.status) {
    case 401:
      code = QStringLiteral("unauthenticated");
      break;
    case 402:
      code = QStringLiteral("quota-exceeded");
      break;
    case 403:
      code = QStringLiteral("unauthorized");
      break;
    case 404:
      code = QStringLiteral("object-not-found");
      break;
    default:
      code = reply.status >= 500 ? QStringLiteral("unavailable") : QStringLiteral("unknown");
  }
  return CloudError(code, message, reply.status);
}

CloudError invalidResponse(const QString& what) {
  return CloudError(QStringLiteral("invalid-response"), what);
}

// Status 0 means there was no HTTP reply: only a failed network request or an unreadable reply
// count as transient then, and any other code with no status does not.
bool isTransient(const CloudError& error) {
  const int status = error.httpStatus();
  if (status == 0)
    return error.code() == QStringLiteral("network-request-failed") ||
           error.code() == QStringLiteral("invalid-response");
  // Every 5xx counts, plus 408 (request timeout) and 429 (too many requests).
  return status >= 500 || status == 408 || status == 429;
}

}  // namespace quillet::cloud
