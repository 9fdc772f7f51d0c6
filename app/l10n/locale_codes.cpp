/*
 * Maps deprecated language and region codes to their replacements by searching two fixed tables. A
 * shared template does the exact, case-sensitive search for both public functions. Each function
 * returns its input unchanged when no entry matches, so an empty or unknown code comes back as
 * given. There is no state beyond the constant tables.
 */
#include "app/l10n/locale_codes.h"

#include <algorithm>
#include <iterator>

namespace quillet {

namespace {

// Both members point at string literals, so the tables own no memory.
struct Replacement {
  const char* deprecated;
  const char* preferred;
};

// Regions and languages whose subtags the registry marks deprecated, with
// their preferred values.
constexpr Replacement kRegionReplacements[] = {
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
};

// Several deprecated codes share one replacement ("kzj", "kzt" and "tdu" all become "dtp"), so
// canonical forms are many-to-one.
constexpr Replacement kLanguageReplacements[] = {
    {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
    {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
    {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
    {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
    {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
    {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
    {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
    {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
    {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
    {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
    {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
};

// Takes the array by reference so that N, and so std::end, come from the table itself.
template <std::size_t N>
QString replaced(const Replacement (&table)[N], const QString& code) {
  // Linear scan, first entry wins. The exact QString comparison means "ZR" matches but "zr" or "
  // ZR" does not.
  const auto found = std::find_if(std::begin(table), std::end(table), [&](const Replacement& r) {
    return code == QLatin1String(r.deprecated);
  });
  // A single lookup: the replacement is not looked up again.
  return found == std::end(table) ? code : QString::fromLatin1(found->preferred);
}

}  // namespace

QString canonicalLanguageCode(const QString& code) {
  return replaced(kLanguageReplacements, code);
}

QString canonicalRegionCode(const QString& code) {
  // Traced: "ZR" finds its entry and yields "CD"; "DE" is not a deprecated entry and comes back as
  // "DE".
  return replaced(kRegionReplacements, code);
}

}  // namespace quillet
