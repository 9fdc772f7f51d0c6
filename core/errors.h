// The kinds of failure the app code raises. Each carries a fixed text that
// callers may show or log; describeError() turns any failure into one line.
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace quillet {

// Base of the app's own failures: a std::exception whose text is a QString.
class AppError : public std::runtime_error {
 public:
  explicit AppError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }
  // The kind as it is written in front of the message in logs ("Bad state").
  virtual QString kind() const { return QStringLiteral("Error"); }

 private:
  QString message_;
};

// An operation was asked for in a state that does not allow it.
class StateError : public AppError {
 public:
  using AppError::AppError;
  QString kind() const override { return QStringLiteral("Bad state"); }
};

// Bytes or text that do not have the expected format.
class FormatError : public AppError {
 public:
  using AppError::AppError;
  QString kind() const override { return QStringLiteral("FormatException"); }
};

// A value of the wrong kind (for example in a map read from the cloud).
class TypeError : public AppError {
 public:
  using AppError::AppError;
  QString kind() const override { return QStringLiteral("TypeError"); }
};

// "<kind>: <message>" for the app's errors, what() for other exceptions.
QString describeError(const std::exception& error);
QString describeError(std::exception_ptr error);

}  // namespace quillet
