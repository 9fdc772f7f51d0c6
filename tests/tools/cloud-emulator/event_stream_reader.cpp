/*
 * Runs one streaming GET on a background thread and turns its bytes into frames for the test
 * thread. The thread's callbacks write status_, buffer_, frames_ and ending_ under mutex_ and
 * signal changed_. status(), next() and ending() wait on changed_ for at most kPatience and then
 * read those same fields. The destructor stops the client and joins the thread, so no callback
 * runs after the object is gone.
 */
#include "tests/tools/cloud-emulator/event_stream_reader.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>

namespace quillet::test {

namespace {
// Bounds a wait for something that should come; not a measure of speed.
constexpr auto kPatience = std::chrono::seconds(60);
}  // namespace

QJsonValue EventStreamReader::Frame::json() const {
  // Wraps the data in brackets so that scalar payloads such as null or 3 also parse as a document;
  // data that is not valid JSON, including empty data, yields Undefined.
  QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + data.c_str() + "]");
  return document.isArray() ? document.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

EventStreamReader::EventStreamReader(const CloudEmulator& emulator, const QString& target) {
  client_ = std::make_unique<httplib::Client>(emulator.baseUrl().toStdString());
  if (!emulator.caFile().isEmpty()) {
    client_->set_ca_cert_path(emulator.caFile().toStdString().c_str());
    client_->enable_server_certificate_verification(true);
  }
  // An hour-long read timeout keeps a quiet stream open while the test waits; the destructor's
  // stop() is what ends it.
  client_->set_read_timeout(3600, 0);
  // The path is copied into the lambda because target may be gone once the constructor returns.
  thread_ = std::thread([this, path = target.toStdString()] {
    httplib::Result result = client_->Get(
        path.c_str(), httplib::Headers{{"Accept", "text/event-stream"}},
        [this](const httplib::Response& response) {
          std::lock_guard lock(mutex_);
          status_ = response.status;
          changed_.notify_all();
          return true;
        },
        [this](const char* data, size_t length) {
          feed(data, length);
          return true;
        });
    std::lock_guard lock(mutex_);
    // The status from the headers wins, and result->status is used only when the header callback
    // never ran; a failed result, as when the connection is dropped, counts as Dropped.
    if (result && status_ == 0) status_ = result->status;
    ending_ = result ? Ending::Clean : Ending::Dropped;
    changed_.notify_all();
  });
}

EventStreamReader::~EventStreamReader() {
  client_->stop();
  thread_.join();
}

void EventStreamReader::feed(const char* data, size_t length) {
  std::lock_guard lock(mutex_);
  buffer_.append(data, length);
  size_t end;
  // A frame ends at a blank line, and an unfinished tail stays in buffer_ until more bytes arrive.
  // Lines other than "event: " and "data: " are ignored, and a later data line replaces an earlier
  // one.
  while ((end = buffer_.find("\n\n")) != std::string::npos) {
    std::string block = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    Frame frame;
    size_t start = 0;
    while (start <= block.size()) {
      size_t lineEnd = block.find('\n', start);
      if (lineEnd == std::string::npos) lineEnd = block.size();
      std::string line = block.substr(start, lineEnd - start);
      if (line.rfind("event: ", 0) == 0) frame.event = line.substr(7);
      if (line.rfind("data: ", 0) == 0) frame.data = line.substr(6);
      start = lineEnd + 1;
    }
    frames_.push_back(std::move(frame));
  }
  changed_.notify_all();
}

int EventStreamReader::status() {
  std::unique_lock lock(mutex_);
  // Returns 0 when the connection ends, or kPatience passes, before any headers arrive.
  changed_.wait_for(lock, kPatience, [&] { return status_ != 0 || ending_ != Ending::Open; });
  return status_;
}

EventStreamReader::Frame EventStreamReader::next() {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, kPatience, [&] { return !frames_.empty() || ending_ != Ending::Open; });
  if (frames_.empty()) {
    ADD_FAILURE() << "the event stream ended or stayed silent";
    return {};
  }
  Frame frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

EventStreamReader::Ending EventStreamReader::ending() {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, kPatience, [&] { return ending_ != Ending::Open; });
  return ending_;
}

}  // namespace quillet::test
