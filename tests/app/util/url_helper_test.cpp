#include "app/util/url_helper.h"
#include "tests/app/model/printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

TEST(UrlHelperTest, ExtractUrl) {
  struct Case {
    std::optional<QString> text;
    std::optional<QString> link;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" \t\n ", std::nullopt},
      {"no link here", std::nullopt},
      // A whole link: trimmed, otherwise unchanged.
      {"  https://example.com/path?q=1#top \n", "https://example.com/path?q=1#top"},
      {"HTTPS://Example.com/A", "HTTPS://Example.com/A"},
      {"Http://example.com", "Http://example.com"},
      {QString::fromUtf8("https://\xE4\xBE\x8B\xE5\xAD\x90.\xE6\xB5\x8B\xE8\xAF\x95/p"),
       QString::fromUtf8("https://\xE4\xBE\x8B\xE5\xAD\x90.\xE6\xB5\x8B\xE8\xAF\x95/p")},
      // The tolerant parse takes a link that goes on after a space whole.
      {"https://example.com/a b", "https://example.com/a b"},
      {"https://example.com.", "https://example.com."},
      // Links inside a text.
      {"Visit www.example.com.", "https://www.example.com"},
      {"Visit WWW.Example.com!", "https://WWW.Example.com"},
      {"(see https://example.com/a).", "https://example.com/a"},
      {"text http://a.b/c?x=1, more", "http://a.b/c?x=1"},
      {"first http://one.example then https://two.example", "http://one.example"},
      {"<https://example.com/x>", "https://example.com/x"},
      {"say \"https://example.com/q\" now", "https://example.com/q"},
      {"a|https://example.com/p|b", "https://example.com/p"},
      {"wrapped [https://example.com/z] here", "https://example.com/z"},
      {QString::fromUtf8("link:\xC2\xA0https://example.com/nbsp\xC2\xA0next"),
       "https://example.com/nbsp"},
      {"end with dots https://example.com/a...;:!?)", "https://example.com/a"},
      {"keeps inner punctuation https://example.com/a.b,c", "https://example.com/a.b,c"},
      // Not web links.
      {"ftp://example.com/file", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"http://", std::nullopt},
      {"www.", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlHelper::extractUrl(c.text), c.link) << c.text.value_or("(null)").toStdString();
    EXPECT_EQ(UrlHelper::hasUrl(c.text.value_or("").toUtf8()), c.link.has_value())
        << c.text.value_or("(null)").toStdString();
  }
}

// hasUrl() on a long text answers what extractUrl() does on the whole of it,
// wherever the link lies and whatever surrounds its start.
TEST(UrlHelperTest, HasUrlOfALongTextAgreesWithExtractUrl) {
  QString filler;
  while (filler.size() < 100'000) filler += QStringLiteral("lorem ipsum, dolor. sit: amet ");
  const QStringList inner = {
      "https://example.com/x",
      "see www.example.com.",
      "WWW.Example.com",
      "http://",
      "www.",
      "ftp://example.com/file",
      "user://host",
      QString::fromUtf8("http\xC5\xBF://long-s.example"),  // "ſ" matches "s" regardless of case
      QString::fromUtf8("www.\xE3\x80\x80"
                        "after"),  // an ideographic space ends it
      QString::fromUtf8("www.\xE4\xBE\x8B"),
      "<https://>",
      "wwww.example.com",
  };
  const auto check = [](const QString& text) {
    EXPECT_EQ(UrlHelper::hasUrl(text.toUtf8()), UrlHelper::extractUrl(text).has_value())
        << text.left(40).toStdString() << "..." << text.right(40).toStdString();
  };
  check(filler);
  for (const QString& piece : inner) {
    check(filler + piece);
    check(piece + filler);
    check(filler + piece + filler);
  }
  // A whole text that is a web address the pattern refuses: an IPv6 host.
  check(QStringLiteral("http://[::1]:8080/") + filler);
  check(QStringLiteral("  HTTPS://[::1]/a ") + filler);
  // A link cut by invalid bytes right after its start.
  QByteArray broken = filler.toUtf8() + "www.\xC3";
  EXPECT_EQ(UrlHelper::hasUrl(broken),
            UrlHelper::extractUrl(QString::fromUtf8(broken)).has_value());
}

}  // namespace
}  // namespace quillet
