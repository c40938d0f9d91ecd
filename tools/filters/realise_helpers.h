// Helpers of the stage realisations: printf-style appending for the
// response and stage texts, and the checks every stage goes through.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orvx {

template <class... A>
void AppendLine(std::string& text, const char* format, const A&... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return;
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  std::snprintf(buffer.data(), buffer.size(), format, args...);
  text.append(buffer.data(), static_cast<std::size_t>(size));
}

class CFilter;

// Replaces every whole name of the table in text by its value (numbers,
// exponents included, are left alone).
std::string ExpandNames(const std::string& text, const std::map<std::string, std::string>& table);

// kFilterFailed after reporting when a value of the stage's groups is not
// finite; else 0.
int CheckStageValues(const CFilter& f, int stage);
// The leftover gain must lie within 1e-9..1e9; kFilterFailed after reporting.
int CheckLeftoverGain(double leftover);
// | |wanted| - |realised| | relative to the smaller one exceeds 0.001.
bool GainsMismatched(double wanted, double realised);
// The doubly terminated ladder of the response for the band width and the
// stop edge (elliptic only); other responses have none.
int BuildPassiveLadder(CFilter& f, int n, double ripple, double bandwidth, double stopEdge, double stopAtten);

}  // namespace orvx
