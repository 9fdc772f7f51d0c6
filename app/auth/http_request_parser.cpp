#include "app/auth/http_request_parser.h"

namespace quillet {

namespace {

// RFC 9110 5.6.2: the characters of a token (methods, field names).
bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

bool isToken(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (!isTokenChar(c)) return false;
  return true;
}

// A request target: visible ASCII, no spaces or controls.
bool isTarget(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (char c : text)
    if (c <= ' ' || c >= 0x7f) return false;
  return true;
}

// A field value: visible characters, spaces, tabs and bytes of 0x80 and up.
bool isFieldValue(QByteArrayView text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x7f || (u < ' ' && u != '\t')) return false;
  }
  return true;
}

}  // namespace

HttpRequestParser::State HttpRequestParser::feed(QByteArrayView bytes) {
  while (state_ == State::NeedMore && !bytes.isEmpty()) {
    const qsizetype newline = bytes.indexOf('\n');
    const qsizetype taken = newline < 0 ? bytes.size() : newline + 1;
    headBytes_ += taken;
    if (headBytes_ > kMaxHead) {
      state_ = State::Invalid;
      break;
    }
    pending_ += bytes.first(taken);
    bytes = bytes.sliced(taken);
    if (!haveRequestLine_ && pending_.size() > kMaxRequestLine + 2) {
      state_ = State::Invalid;
      break;
    }
    if (newline < 0) break;
    QByteArrayView line(pending_);
    line.chop(1);  // "\n"; a bare "\n" ends a line as well as "\r\n"
    if (line.endsWith('\r')) line.chop(1);
    if (!takeLine(line)) state_ = State::Invalid;
    pending_.clear();
  }
  return state_;
}

bool HttpRequestParser::takeLine(QByteArrayView line) {
  if (line.contains('\r')) return false;
  if (!haveRequestLine_) {
    if (line.isEmpty()) return true;  // empty lines before the request line are skipped
    haveRequestLine_ = true;
    return takeRequestLine(line);
  }
  if (line.isEmpty()) {
    state_ = State::Complete;
    return true;
  }
  if (++headerLines_ > kMaxHeaderLines) return false;
  // No line folding (obsolete), a token before ":", a plain value after it.
  const qsizetype colon = line.indexOf(':');
  return colon > 0 && isToken(line.first(colon)) && isFieldValue(line.sliced(colon + 1));
}

bool HttpRequestParser::takeRequestLine(QByteArrayView line) {
  const qsizetype first = line.indexOf(' ');
  if (first < 0) return false;
  const qsizetype second = line.indexOf(' ', first + 1);
  if (second < 0 || line.indexOf(' ', second + 1) >= 0) return false;
  const QByteArrayView method = line.first(first);
  const QByteArrayView target = line.sliced(first + 1, second - first - 1);
  const QByteArrayView version = line.sliced(second + 1);
  if (!isToken(method) || !isTarget(target)) return false;
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  method_ = method.toByteArray();
  target_ = target.toByteArray();
  version_ = version.toByteArray();
  return true;
}

}  // namespace quillet
