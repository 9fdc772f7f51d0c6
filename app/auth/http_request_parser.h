// HttpRequestParser: reads the head of one HTTP/1.x request (RFC 9112) from
// the bytes of a connection, for the sign-in's loopback listener.
//
// Only the request line matters to the listener; the header lines are read
// to find the end of the head and checked for their form, never kept. The
// body, if any, is not read. Anything outside the grammar, or larger than the
// limits below, makes the request invalid; nothing makes the parser wait for
// more than the limits allow.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quillet {

class HttpRequestParser {
 public:
  static constexpr qsizetype kMaxRequestLine = 8 * 1024;
  static constexpr qsizetype kMaxHead = 32 * 1024;  // request line and headers
  static constexpr int kMaxHeaderLines = 100;

  enum class State { NeedMore, Complete, Invalid };

  // Takes the next bytes of the connection. Once the state is Complete or
  // Invalid it stays so and further bytes are ignored.
  State feed(QByteArrayView bytes);
  State state() const { return state_; }

  // Of a Complete request: the method ("GET"), the request target as sent
  // (for a browser "/path?query") and the version ("HTTP/1.1").
  const QByteArray& method() const { return method_; }
  const QByteArray& target() const { return target_; }
  const QByteArray& version() const { return version_; }

 private:
  bool takeLine(QByteArrayView line);
  bool takeRequestLine(QByteArrayView line);

  State state_ = State::NeedMore;
  QByteArray pending_;  // the unfinished line
  qsizetype headBytes_ = 0;
  bool haveRequestLine_ = false;
  int headerLines_ = 0;
  QByteArray method_;
  QByteArray target_;
  QByteArray version_;
};

}  // namespace quillet
