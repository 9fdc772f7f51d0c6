// UrlHelper: finds the web link in a clip's text, for the link action of the
// clip rows and the clip menu.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quillet {

class UrlHelper {
 public:
  UrlHelper() = delete;

  // The web link in `text`, or std::nullopt:
  // - a text that, trimmed, is a URL with an http or https scheme (any case)
  //   and a host is returned trimmed and otherwise unchanged. The parse is
  //   tolerant: characters a URL may not hold, such as a space, are taken as if
  //   percent-encoded, so a text that starts with such a link and goes on after
  //   a space is returned whole;
  // - otherwise the first "http://", "https://" or "www." (any case) followed by
  //   characters other than white space and <>"{}|\^`[] is taken, without the
  //   run of . , ; : ! ? ) at its end; "https://" is put in front of a "www."
  //   address.
  static std::optional<QString> extractUrl(const std::optional<QString>& text);

  // Whether extractUrl() finds a link in the text of these UTF-8 bytes. A
  // long text is not decoded whole: only the few characters around each
  // place where a link can start ("://", "www.") are looked at, so the
  // answer for a text of many megabytes costs a pass over its bytes.
  static bool hasUrl(QByteArrayView utf8);
};

}  // namespace quillet
