// The check of a distortion plot's numeric output against a stored
// reference file (the output's path followed by ".Perf"): the two files
// are compared line by line, the values of the table rows numerically with
// a relative tolerance, and each differing value is named by its column.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvx {

inline constexpr const char* kDistReferenceSuffix = ".Perf";
inline constexpr double kDistCompareTolerance = 1e-3;
inline constexpr int kDistCompareLineSize = 2500;
inline constexpr int kDistCompareMaxReports = 20;

// What one comparison found: one text per differing line pair, at most
// kDistCompareMaxReports, the last being "Files don't match ..." when one
// file ended before the other.
struct DistCompareResult {
  std::vector<std::string> differences;
  bool filesDontMatch = false;
};

// 1 when either file cannot be opened (reported with "E", its code and
// its path), else 0 with the differences in *result. titleWords: the
// output's title words (DistortionTitleWords).
int CompareDistortionOutput(std::span<const std::string> titleWords, const std::string& path,
                            const std::string& referencePath, double tolerance, DistCompareResult* result);

}  // namespace orvx
