// How a benchmark driver reports one figure beside its reference.
#pragma once

#include <QString>

#include <algorithm>
#include <vector>

namespace quillet::bench {

// Prints "<figure>: <value> <unit> (reference <value> <unit>, ratio <r>, target <= <t>)"
// and returns whether the ratio is within the target.
bool reportRatio(const QString& figure, double value, double reference, const QString& unit,
                 double maxRatio);

// Prints "<figure>: <value> <unit> (target <= <t>)" for a figure with an
// absolute target; returns whether it is met.
bool reportAbsolute(const QString& figure, double value, const QString& unit, double max);

// Prints "<figure>: <value> <unit> (reference <value> <unit>, ratio <r>, target <= <t> <unit>)"
// for a figure with an absolute target shown beside a reference of the same
// run; returns whether the target is met.
bool reportAbsoluteBeside(const QString& figure, double value, double reference,
                          const QString& unit, double max);

// Prints "<figure>: not measured, <why>  MISSED" for a figure whose run did
// not do what it measures (a figure taken then would describe something
// else); returns false.
bool reportNotMeasured(const QString& figure, const QString& why);

// The median of the samples (which it sorts).
double median(std::vector<double> samples);

// Resident memory of this process in bytes (VmRSS).
double residentBytes();

// The peak resident memory of this process in bytes (VmHWM) since the last
// resetPeak(); resetPeak() gives whether the peak could be reset.
double peakResidentBytes();
bool resetPeak();

}  // namespace quillet::bench
