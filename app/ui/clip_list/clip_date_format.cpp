#include "app/ui/clip_list/clip_date_format.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

namespace quillet {
namespace {

QString toQString(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

struct ClipDateFormat::Icu {
  std::unique_ptr<icu::SimpleDateFormat> format;
};

ClipDateFormat::ClipDateFormat(const QString& localeTag)
    : localeTag_(localeTag), icu_(std::make_unique<Icu>()) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(localeTag.toStdString(), status);
  if (U_FAILURE(status) || locale.isBogus()) {
    status = U_ZERO_ERROR;
    locale = icu::Locale::getRoot();
  }
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return;
  // Each skeleton gives a complete pattern (quotes balanced), so the two
  // join into one pattern with a space between them.
  icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMd"), status);
  pattern += u' ';
  pattern += generator->getBestPattern(icu::UnicodeString(u"Hm"), status);
  if (U_FAILURE(status)) return;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_SUCCESS(status)) icu_->format = std::move(format);
}

ClipDateFormat::~ClipDateFormat() = default;

QString ClipDateFormat::format(qint64 millisecondsSinceEpoch) const {
  // Dates are kept within 100,000,000 days of the epoch, the range a clip's
  // timestamp can name as a date anywhere else in the app; beyond it the row
  // shows no date rather than a calendar overflow.
  constexpr qint64 kLimit = 8'640'000'000'000'000;
  if (!icu_->format || millisecondsSinceEpoch > kLimit || millisecondsSinceEpoch < -kLimit)
    return {};
  icu::UnicodeString text;
  icu::FieldPosition position;
  icu_->format->format(UDate(millisecondsSinceEpoch), text, position);
  return toQString(text);
}

}  // namespace quillet
