// The sign-in's pieces that need no network: PKCE, the form encoding, the
// authorization address, the token reply's reading, the request parser, the
// error codes, and a program without the host's exports.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include "app/auth/form_encoding.h"
#include "app/auth/host_exports.h"
#include "app/auth/http_request_parser.h"
#include "app/auth/pkce.h"
#include "app/auth/windows_google_sign_in.h"
#include "app/auth/windows_token_request.h"
#include "core/wait.h"

namespace quillet {
namespace {

// The verifier from the RFC's example must give its listed challenge. Then 200 fresh tokens must
// each be exactly 43 characters from the URL-safe base64 alphabet, and no two may be equal.
TEST(Pkce, ChallengeOfTheRfcVerifierAndFreshRandomTokens) {
  // RFC 7636, appendix B.
  EXPECT_EQ(codeChallengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString token = randomToken();
    ASSERT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{43}$").match(token).hasMatch())
        << token.toStdString();
    seen.insert(token);
  }
  // The set drops repeats, so any repeated token shows up as a size below 200.
  EXPECT_EQ(seen.size(), 200);
}

// The unreserved characters stay literal and a space becomes '+'. Every other byte, '+' and '*'
// included, becomes an upper-case %XX escape.
TEST(FormEncoding, KeepsUnreservedSpaceAsPlusEverythingElseAsUpperCaseEscapes) {
  EXPECT_EQ(encodeFormComponent("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(encodeFormComponent("openid email profile"), "openid+email+profile");
  EXPECT_EQ(encodeFormComponent("http://127.0.0.1:5/oauth/callback"),
            "http%3A%2F%2F127.0.0.1%3A5%2Foauth%2Fcallback");
  // "é" is the two UTF-8 bytes C3 A9, each escaped on its own; '%' itself becomes %25.
  EXPECT_EQ(encodeFormComponent("a+b=c&d%é*"), "a%2Bb%3Dc%26d%25%C3%A9%2A");
  EXPECT_EQ(encodeForm({}), "");
  // Pairs keep their order and duplicate names, and an empty value still writes "a=".
  EXPECT_EQ(encodeForm({{"b", "1 2"}, {"a", ""}, {"b", "/"}}), "b=1+2&a=&b=%2F");
}

TEST(FormEncoding, DecodesQueriesAsTheBrowserSendsThem) {
  // Only a literal '+' turns into a space, while %2B stays '+'. A name without '=' ("error") gets
  // an empty value, and the empty segment between "&&" is dropped. "=v" gives an empty name.
  const FormFields fields = decodeQuery("state=a%2Bb+c&code=&code=x%C3%A9&error&&=v");
  const FormFields expected{
      {"state", "a+b c"}, {"code", ""}, {"code", "xé"}, {"error", ""}, {"", "v"}};
  EXPECT_EQ(fields, expected);
  EXPECT_EQ(countOf(fields, "code"), 2);
  EXPECT_EQ(firstValueOf(fields, "state"), "a+b c");
  // An empty query yields no fields at all, so a count is 0 rather than 1.
  EXPECT_EQ(countOf(decodeQuery(""), "state"), 0);
  // What is encoded comes back.
  const FormFields round{{"k y", "v&=+/%"}, {"ü", " "}};
  EXPECT_EQ(decodeQuery(encodeForm(round)), round);
}

// The expected string fixes the parameter order and shows redirect_uri form-encoded, the scope's
// spaces as '+', and the '~' of the challenge left unescaped. The strict parse then checks that
// the result is a valid URL.
TEST(AuthorizationAddress, ParametersInOrderAndFormEncoded) {
  cloud::GoogleOAuthSettings oauth;
  oauth.clientId = "123-abc.apps.googleusercontent.com";
  oauth.authorizationEndpoint = "https://accounts.example.com/o/oauth2/v2/auth";
  const QUrl url = windowsGoogleAuthorizationUrl(oauth, "http://127.0.0.1:4711/oauth/callback",
                                                 "st_ate-1", "chal~lenge");
  EXPECT_EQ(url.toString(QUrl::FullyEncoded),
            "https://accounts.example.com/o/oauth2/v2/auth"
            "?client_id=123-abc.apps.googleusercontent.com"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A4711%2Foauth%2Fcallback"
            "&response_type=code&scope=openid+email+profile&state=st_ate-1"
            "&code_challenge=chal~lenge&code_challenge_method=S256&prompt=select_account");
  EXPECT_TRUE(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode).isValid());
}

// Only one JSON object, with optional whitespace around it, decodes. Arrays, bare strings, empty
// bodies, HTML, an unclosed object and trailing text all give no value.
TEST(TokenReply, OnlyAJsonObjectReadAsLatin1Decodes) {
  struct Case {
    QByteArray body;
    bool object;
  } cases[] = {
      {R"({"id_token":"t","expires_in":3599})", true},
      {" \n{\"error\":\"invalid_grant\"}\n", true},
      {"[1,2]", false},
      {"\"text\"", false},
      {"", false},
      {"<!DOCTYPE html><html></html>", false},
      {R"({"id_token": "t")", false},
      {R"({"a":1} trailing)", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodeTokenResponse(c.body).has_value(), c.object) << c.body.toStdString();
  // One character a byte: UTF-8 bytes come back as two Latin-1 characters.
  EXPECT_EQ(decodeTokenResponse("{\"name\":\"\xC3\xA9\"}")->value("name").toString(),
            QString::fromLatin1("\xC3\xA9"));
}

// All the bytes of a literal, NULs included.
template <std::size_t N>
QByteArray bytes(const char (&text)[N]) {
  // N - 1 drops only the literal's terminating NUL, while embedded NULs stay because the length is
  // given explicitly.
  return QByteArray(text, N - 1);
}

// Both CRLF and bare LF line ends are accepted, and empty lines before the request line are
// skipped. A head without its blank line is NeedMore, and every other shape listed is Invalid.
TEST(HttpRequestParser, ReadsWellFormedHeadsAndRefusesTheRest) {
  using State = HttpRequestParser::State;
  struct Case {
    const char* what;
    QByteArray bytes;
    State state;
  } cases[] = {
      {"browser GET", "GET /oauth/callback?state=x HTTP/1.1\r\nHost: 127.0.0.1:5\r\n\r\n",
       State::Complete},
      {"bare line ends", "GET / HTTP/1.0\nA: b\n\n", State::Complete},
      {"empty lines first", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", State::Complete},
      {"unfinished head", "GET / HTTP/1.1\r\nHost: x\r\n", State::NeedMore},
      {"unfinished line", "GET /oauth/call", State::NeedMore},
      {"no version", "GET /\r\n\r\n", State::Invalid},
      {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", State::Invalid},
      {"HTTP/0.9 style", "GET /\n", State::Invalid},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", State::Invalid},
      {"space in target", "GET /a b HTTP/1.1\r\n\r\n", State::Invalid},
      {"control in target", "GET /a\x01 HTTP/1.1\r\n\r\n", State::Invalid},
      {"method not a token", "G(T / HTTP/1.1\r\n\r\n", State::Invalid},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", State::Invalid},
      {"header without colon", "GET / HTTP/1.1\r\nAb\r\n\r\n", State::Invalid},
      {"space before colon", "GET / HTTP/1.1\r\nA : b\r\n\r\n", State::Invalid},
      {"bare CR", "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", State::Invalid},
      {"NUL in value", bytes("GET / HTTP/1.1\r\nA: \0\r\n\r\n"), State::Invalid},
      {"binary", bytes("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\n"), State::Invalid},
  };
  for (const Case& c : cases) {
    HttpRequestParser parser;
    EXPECT_EQ(parser.feed(c.bytes), c.state) << c.what;
  }

  // Byte by byte as well as at once.
  HttpRequestParser slow;
  const QByteArray head = "POST /oauth/callback?a=1 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
  // One byte per feed checks that the parser keeps its place between calls. The "abc" body after
  // the head does not stop it from reaching Complete.
  for (char byte : head) slow.feed(QByteArrayView(&byte, 1));
  EXPECT_EQ(slow.state(), State::Complete);
  EXPECT_EQ(slow.method(), "POST");
  EXPECT_EQ(slow.target(), "/oauth/callback?a=1");
  EXPECT_EQ(slow.version(), "HTTP/1.1");
}

TEST(HttpRequestParser, LimitsEndAHeadThatGrowsWithoutEnd) {
  using State = HttpRequestParser::State;
  // A request line without an end, fed in pieces: refused once it passes the
  // limit, not kept in memory.
  HttpRequestParser line;
  line.feed("GET /");
  const QByteArray piece(1024, 'a');
  int fed = 0;
  while (line.feed(piece) == State::NeedMore) ASSERT_LT(++fed, 100);
  // The pieces accepted before the refusal, 1024 bytes each, stay within kMaxRequestLine. For
  // example, 7 NeedMore pieces means 7168 bytes.
  EXPECT_LE(fed * piece.size(), HttpRequestParser::kMaxRequestLine);

  HttpRequestParser headers;
  headers.feed("GET / HTTP/1.1\r\n");
  int lines = 0;
  while (headers.feed("X: y\r\n") == State::NeedMore) ASSERT_LT(++lines, 10000);
  EXPECT_EQ(lines, HttpRequestParser::kMaxHeaderLines);

  HttpRequestParser big;
  big.feed("GET / HTTP/1.1\r\n");
  // Each line carries about 4 KB, so a limit other than the header count can end this head. The
  // loop has no bound, so it only finishes if the parser turns Invalid.
  const QByteArray header = "X: " + QByteArray(4000, 'v') + "\r\n";
  while (big.feed(header) == State::NeedMore) {
  }
  EXPECT_EQ(big.state(), State::Invalid);
  // A complete head of just the limit still passes.
  HttpRequestParser atLimit;
  const QByteArray start = "GET / HTTP/1.1\r\nX: ";
  QByteArray full =
      start + QByteArray(HttpRequestParser::kMaxHead - start.size() - 4, 'v') + "\r\n\r\n";
  EXPECT_EQ(atLimit.feed(full), State::Complete);
}

// Only token_exchange_failed, invalid_grant and invalid_client keep the HTTP status they were
// given; missing_token drops it even when given 200. The firebase_previous_attempt code carries an
// empty message.
TEST(WindowsGoogleSignInException, CodesKeepTheirStatusOnlyForRefusedExchanges) {
  using E = WindowsGoogleSignInException;
  namespace C = WindowsGoogleSignInCode;
  EXPECT_EQ(E::withCode(C::kTokenExchangeFailed, 500).message(),
            "Google token exchange failed (HTTP 500).");
  EXPECT_EQ(E::withCode(C::kTokenExchangeFailed, 500).statusCode(), 500);
  EXPECT_EQ(E::withCode(C::kInvalidGrant, 400).statusCode(), 400);
  EXPECT_EQ(E::withCode(C::kInvalidClient, 401).statusCode(), 401);
  EXPECT_EQ(E::withCode(C::kMissingToken, 200).statusCode(), std::nullopt);
  EXPECT_EQ(E::withCode(C::kTimedOut).message(), "Google sign-in timed out. Please try again.");
  EXPECT_EQ(E::withCode(C::kFirebaseTimeout).code(), "firebase_timeout");
  EXPECT_EQ(E::withCode(C::kFirebasePreviousAttempt).message(), "");
}

// This program exports neither host function.
TEST(HostExports, AMissingExportFailsTheCallThatNeedsIt) {
  // The lookup throws at once. The two calls that need an export fail with the same exception when
  // they are awaited.
  EXPECT_THROW(findHostExport(kExchangeGoogleTokenExport), MissingHostExport);
  EXPECT_THROW(waitFor(postWindowsGoogleToken({{"code", "x"}})), MissingHostExport);
  EXPECT_THROW(waitFor(configureWindowsFirebaseProxy()), MissingHostExport);
}

}  // namespace
}  // namespace quillet
