/*
 * Serves the browser side of the desktop sign-in's authorization step. A GET checks the request's
 * fields through OAuthServer, then does one of two things. With a consent set beforehand it
 * redirects at once; otherwise it sends an HTML chooser whose forms repeat the request's fields as
 * hidden inputs. The POST of that form is checked again in the same way. It ends in a redirect
 * with a code from OAuthServer::approve or with access_denied. Accounts supplies the profiles the
 * chooser offers.
 */
#include "tools/cloud-emulator/authorization_routes.h"

#include <cctype>
#include <cstdint>

#include "tools/cloud-emulator/crypto.h"
#include "tools/cloud-emulator/http_reply.h"

namespace emulator {

namespace {

constexpr char kPath[] = "/o/oauth2/v2/auth";
// The fields of an authorization request; each may appear at most once, and only these are carried
// into the chooser's forms.
const char* const kRequestFields[] = {
    "client_id", "redirect_uri",   "response_type",        "scope",
    "state",     "code_challenge", "code_challenge_method"};

// Escapes the five characters that matter in HTML text and in quoted attributes, so request values
// can be placed in the page.
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The title is escaped here but the body is inserted as is, so callers escape whatever they put
// into it.
void sendPage(httplib::Response& res, int status, const std::string& title,
              const std::string& body) {
  res.status = status;
  // The page carries the state and the challenge: never cached, never framed.
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Frame-Options", "DENY");
  res.set_content(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" +
          escapeHtml(title) + "</title></head>\n<body>\n" + body + "</body></html>\n",
      "text/html; charset=utf-8");
}

void sendErrorPage(httplib::Response& res, const OAuthServer::Check& check) {
  sendPage(res, check.pageStatus, "Error " + std::to_string(check.pageStatus),
           "<h1>Access blocked: authorization error</h1>\n<p>Error " +
               std::to_string(check.pageStatus) + ": " + escapeHtml(check.pageError) + "</p>\n<p>" +
               escapeHtml(check.description) + "</p>\n");
}

// Redirects are not cached either, since their location carries a code or the state.
void redirect(httplib::Response& res, const std::string& location) {
  res.set_header("Cache-Control", "no-store");
  res.set_redirect(location, 302);
}

// The request's fields as hidden inputs, so the chooser's answer carries them.
std::string hiddenFields(const std::multimap<std::string, std::string>& params) {
  std::string html;
  for (const char* name : kRequestFields)
    if (auto it = params.find(name); it != params.end())
      html += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
              escapeHtml(it->second) + "\">\n";
  return html;
}

std::string chooserPage(const AuthorizationRequest& request,
                        const std::multimap<std::string, std::string>& params,
                        const std::vector<GoogleProfile>& known) {
  const std::string hidden = hiddenFields(params);
  std::string html = "<h1>Choose an account</h1>\n<p>to continue to <b>" +
                     escapeHtml(request.clientId) + "</b></p>\n";
  html += "<form method=\"post\" action=\"" + std::string(kPath) + "\">\n" + hidden;
  if (!known.empty()) {
    html += "<ul>\n";
    for (const GoogleProfile& p : known) {
      // The label is "name <email>" when there is a name, else the address, else the sub. Escaping
      // happens below, so the angle brackets show as text.
      std::string label = p.name.empty() ? p.email : p.name + " <" + p.email + ">";
      if (label.empty()) label = p.sub;
      html += "<li><button type=\"submit\" name=\"account\" value=\"" + escapeHtml(p.sub) + "\">" +
              escapeHtml(label) + "</button></li>\n";
    }
    html += "</ul>\n";
  }
  // Cancel sits in the same form as the account buttons, so its POST carries the same hidden
  // fields and passes the same checks.
  html += "<button type=\"submit\" name=\"action\" value=\"cancel\">Cancel</button>\n</form>\n";
  html += "<form method=\"post\" action=\"" + std::string(kPath) + "\">\n" + hidden +
          "<fieldset><legend>Use another account</legend>\n"
          "<label>Email <input type=\"email\" name=\"email\" required></label>\n"
          "<label>Name <input type=\"text\" name=\"name\"></label>\n"
          "<button type=\"submit\" name=\"action\" value=\"another\">Next</button>\n"
          "</fieldset>\n</form>\n";
  return html;
}

// Checks the request's fields; sends the error page or the error redirect
// and yields nothing when they do not pass.
std::optional<AuthorizationRequest> checkedRequest(
    Services& s, const std::multimap<std::string, std::string>& params, httplib::Response& res) {
  // A field given twice gets an error page before the request is even built.
  for (const char* name : kRequestFields)
    if (params.count(name) > 1) {
      sendErrorPage(res, {400,
                          "invalid_request",
                          {},
                          std::string("Parameter ") + name + " appears more than once."});
      return std::nullopt;
    }
  AuthorizationRequest request = AuthorizationRequest::fromParams(params);
  OAuthServer::Check check = s.oauth.check(request);
  // Page errors come first, so the browser is never sent to a redirect URI that is not acceptable.
  // Only after that may other faults go back to the redirect URI with the error and its
  // description.
  if (!check.pageError.empty()) {
    sendErrorPage(res, check);
    return std::nullopt;
  }
  if (!check.redirectError.empty()) {
    redirect(res, OAuthServer::refuse(request, check.redirectError, check.description));
    return std::nullopt;
  }
  return request;
}

}  // namespace

GoogleProfile profileForAddress(const std::string& email, const std::string& name) {
  // Lowercasing first makes addresses that differ only in letter case yield the same sub.
  std::string lower;
  for (char c : email) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Google's subs are long decimal numbers.
  std::string digest = sha256(lower);
  // The first eight digest bytes read big-endian give up to 2^64 − 1. With the leading "1" the sub
  // is 2 to 21 decimal digits. The profile keeps the address as typed, has no picture and counts
  // as verified.
  uint64_t number = 0;
  for (int i = 0; i < 8; ++i) number = number << 8 | static_cast<unsigned char>(digest[i]);
  return {"1" + std::to_string(number), email, name, {}, true};
}

void addAuthorizationRoutes(httplib::Server& server, Services& s, const Guard& guard) {
  server.Get(kPath, guard([&s](const httplib::Request& req, httplib::Response& res) {
               std::optional<AuthorizationRequest> request = checkedRequest(s, req.params, res);
               if (!request) return;
               // A consent set by the control call skips the chooser: decline sends access_denied,
               // and an account is approved at once.
               Consent consent = s.oauth.consent();
               if (consent.decline)
                 return redirect(res, OAuthServer::refuse(*request, "access_denied"));
               if (consent.account)
                 return redirect(res, s.oauth.approve(*request, *consent.account));
               sendPage(res, 200, "Sign in - Google Accounts",
                        chooserPage(*request, req.params, s.accounts.googleProfiles()));
             }));

  server.Post(
      kPath, guard([&s](const httplib::Request& req, httplib::Response& res) {
        std::multimap<std::string, std::string> form = parseForm(req.body);
        // The POST reads its fields from the form body and runs the full check again, since the
        // hidden inputs come back from the browser.
        std::optional<AuthorizationRequest> request = checkedRequest(s, form, res);
        if (!request) return;
        auto field = [&](const char* name) {
          auto it = form.find(name);
          return it == form.end() ? std::string() : it->second;
        };
        const std::string action = field("action");
        if (action == "cancel")
          return redirect(res, OAuthServer::refuse(*request, "access_denied"));
        if (action == "another") {
          const std::string email = field("email");
          // Only the presence of an '@' is checked; the name may be empty.
          if (email.find('@') == std::string::npos)
            return sendErrorPage(res, {400, "invalid_request", {}, "Enter an email address."});
          return redirect(res, s.oauth.approve(*request, profileForAddress(email, field("name"))));
        }
        // The chosen sub must match an account that has signed in; an empty or unknown sub gets
        // the "Choose an account" page.
        const std::string sub = field("account");
        for (const GoogleProfile& profile : s.accounts.googleProfiles())
          if (!sub.empty() && profile.sub == sub)
            return redirect(res, s.oauth.approve(*request, profile));
        sendErrorPage(res, {400, "invalid_request", {}, "Choose an account."});
      }));
}

}  // namespace emulator
