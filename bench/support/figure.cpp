/*
 * Prints each benchmark figure as one line on standard output, flushed at once, and returns
 * whether it met its target; median() and the memory readers give the values the drivers pass in,
 * the readers from the process's own files under /proc.
 */
#include "bench/support/figure.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace quillet::bench {

namespace {
QString number(double value) {
  // Four significant digits with trailing zeros dropped: 1234.56 prints as 1235 and 2.0 as 2.
  return QString::number(value, 'g', 4);
}
}  // namespace

bool reportRatio(const QString& figure, double value, double reference, const QString& unit,
                 double maxRatio) {
  // A reference of zero or less gives no ratio, so the figure is printed with ratio 0 and fails;
  // value 3 against reference 2 gives 1.5, which meets a target of 1.5.
  const double ratio = reference > 0 ? value / reference : 0;
  const bool ok = reference > 0 && ratio <= maxRatio;
  std::printf("%s: %s %s (reference %s %s, ratio %s, target <= %s)%s\n", qPrintable(figure),
              qPrintable(number(value)), qPrintable(unit), qPrintable(number(reference)),
              qPrintable(unit), qPrintable(QString::number(ratio, 'f', 2)),
              qPrintable(number(maxRatio)), ok ? "" : "  MISSED");
  std::fflush(stdout);
  return ok;
}

bool reportAbsolute(const QString& figure, double value, const QString& unit, double max) {
  const bool ok = value <= max;
  std::printf("%s: %s %s (target <= %s %s)%s\n", qPrintable(figure), qPrintable(number(value)),
              qPrintable(unit), qPrintable(number(max)), qPrintable(unit), ok ? "" : "  MISSED");
  std::fflush(stdout);
  return ok;
}

bool reportAbsoluteBeside(const QString& figure, double value, double reference,
                          const QString& unit, double max) {
  // Only the absolute limit decides; the ratio is printed for reading alone.
  const bool ok = value <= max;
  std::printf("%s: %s %s (reference %s %s, ratio %s, target <= %s %s)%s\n", qPrintable(figure),
              qPrintable(number(value)), qPrintable(unit), qPrintable(number(reference)),
              qPrintable(unit),
              qPrintable(QString::number(reference > 0 ? value / reference : 0, 'f', 2)),
              qPrintable(number(max)), qPrintable(unit), ok ? "" : "  MISSED");
  std::fflush(stdout);
  return ok;
}

bool reportNotMeasured(const QString& figure, const QString& why) {
  std::printf("%s: not measured, %s  MISSED\n", qPrintable(figure), qPrintable(why));
  std::fflush(stdout);
  return false;
}

// Takes the samples by value, so sorting leaves the caller's vector as it was; 3, 1, 2, 4 sort to
// 1, 2, 3, 4 and give (2 + 3) / 2 = 2.5, and no samples give 0.
double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

double residentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)\\s+kB"));
  const auto match = rss.match(QString::fromLatin1(status.readAll()));
  return match.hasMatch() ? match.captured(1).toDouble() * 1024 : 0;
}

double peakResidentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
  return 0;
}

bool resetPeak() {
  QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
  // Writing 5 to clear_refs makes Linux reset the process's peak resident size to its current
  // resident size.
  return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

}  // namespace quillet::bench
