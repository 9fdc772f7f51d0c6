// ClipDateFormat: the date of a clip row, "Dec 13 18:55" in English.
//
// The abbreviated month and the day in the locale's own order (ICU's best
// pattern for the skeleton "MMMd"), one space, then hours of the 24-hour
// clock and minutes (the skeleton "Hm"), in local time. The locale is a BCP
// 47 tag ("en", "zh-Hant"); where ICU has no data for it, its own fallback
// chooses a related locale (the canonical tag, then shorter ones down to the
// language alone).
#pragma once

#include <QString>

#include <memory>

namespace quillet {

class ClipDateFormat {
 public:
  explicit ClipDateFormat(const QString& localeTag);
  ~ClipDateFormat();
  ClipDateFormat(const ClipDateFormat&) = delete;
  ClipDateFormat& operator=(const ClipDateFormat&) = delete;

  const QString& localeTag() const { return localeTag_; }
  // The text for `millisecondsSinceEpoch`; a time ICU cannot represent gives
  // the empty text.
  QString format(qint64 millisecondsSinceEpoch) const;

 private:
  struct Icu;
  QString localeTag_;
  std::unique_ptr<Icu> icu_;
};

}  // namespace quillet
