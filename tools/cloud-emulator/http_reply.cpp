/*
 * Turns the emulator's outcomes into replies shaped like those of each emulated service. The three
 * error senders build their bodies and pass them to sendJson, which sets the status and the
 * content. sendFault chooses one of the senders, or a hand-made body, by the kind of fault and the
 * request path.
 */
#include "tools/cloud-emulator/http_reply.h"

namespace emulator {

namespace {

// Status word for the auth error body: 400, 401, 403 and 404 each have their own, and every other
// code, 500 included, yields INTERNAL.
const char* authStatus(int status) {
  switch (status) {
    case 400:
      return "INVALID_ARGUMENT";
    case 401:
      return "UNAUTHENTICATED";
    case 403:
      return "PERMISSION_DENIED";
    case 404:
      return "NOT_FOUND";
    default:
      return "INTERNAL";
  }
}

// rfind starting at position 0 can match only at index 0, so this is a prefix test that never
// scans the rest of the text.
bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

void sendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dumpJson(body), "application/json; charset=utf-8");
}

void sendJson(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

void sendDatabaseError(httplib::Response& res, int status, const std::string& message) {
  sendJson(res, status, Json{{"error", message}});
}

void sendStorageError(httplib::Response& res, int status, const std::string& message) {
  sendJson(res, status, Json{{"error", {{"code", status}, {"message", message}}}});
}

void sendAuthError(httplib::Response& res, int status, const std::string& code,
                   const std::string& detail) {
  // For example, code INVALID_ID_TOKEN with detail "expired" gives "INVALID_ID_TOKEN : expired".
  // The same message goes both at the top and in the single errors entry.
  std::string message = detail.empty() ? code : code + " : " + detail;
  sendJson(
      res, status,
      Json{{"error",
            {{"code", status},
             {"message", message},
             {"errors",
              Json::array({{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}})},
             {"status", authStatus(status)}}}});
}

void sendFault(Fault fault, const httplib::Request& req, httplib::Response& res) {
  const std::string& path = req.path;
  switch (fault) {
    case Fault::ServerError:
      // The path prefix picks the shape: /v0/ is storage, the identity toolkit and secure token
      // paths are authentication, /token is the OAuth endpoint, and any other path gets the
      // database shape.
      if (startsWith(path, "/v0/"))
        sendStorageError(res, 500, "Internal error (injected by the emulator).");
      else if (startsWith(path, "/identitytoolkit.") || startsWith(path, "/securetoken."))
        sendAuthError(res, 500, "INTERNAL_ERROR", "injected by the emulator");
      else if (path == "/token")
        sendJson(res, 500,
                 Json{{"error", "internal_failure"},
                      {"error_description", "Injected by the emulator."}});
      else
        sendDatabaseError(res, 500, "Internal server error (injected by the emulator).");
      return;
    case Fault::MalformedJson:
      res.status = 200;
      // Status 200 with a body that does not parse. An event-stream reader gets a complete frame
      // whose data stops mid-object; any other reader gets an unclosed JSON array.
      if (wantsEventStream(req))
        res.set_content("event: put\ndata: {\"path\":\"/\",\"data\":{\"cut\n\n",
                        "text/event-stream");
      else
        res.set_content("{\"truncated\": [1, 2", "application/json; charset=utf-8");
      return;
    case Fault::WrongContentType:
      res.status = 200;
      res.set_content(
          "<!DOCTYPE html><html><head><title>Network login</title></head>"
          "<body><p>Sign in to continue to the network.</p></body></html>",
          "text/html; charset=utf-8");
      return;
    case Fault::Cut: {
      // Announce a whole body, send half of it, then drop the connection.
      static const std::string body = "{\"error\": \"this reply is cut short by the emulator\"}";
      res.status = 200;
      // The provider announces body.size() bytes but writes only half of them, rounded down, on
      // its first call. Returning false then makes the library abandon the reply, so the client
      // reads fewer bytes than were announced.
      res.set_content_provider(body.size(), "application/json; charset=utf-8",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) sink.write(body.data(), body.size() / 2);
                                 return false;
                               });
      return;
    }
  }
}

bool wantsEventStream(const httplib::Request& req) {
  // This is a substring test, so a list of accepted types matches too. A request without Accept
  // yields an empty value and so false.
  return req.get_header_value("Accept").find("text/event-stream") != std::string::npos;
}

std::multimap<std::string, std::string> parseForm(const std::string& body) {
  httplib::Params params;
  // Params is a multimap, so a repeated field keeps all its values; OAuthServer::exchange relies
  // on this to reject repeats.
  httplib::detail::parse_query_text(body, params);
  return params;
}

}  // namespace emulator
