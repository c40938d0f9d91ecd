// The message codes a run reports through the run-error sink, recorded so a
// test can ask which were shown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "core/report/report_message.h"

namespace orvx::testing_support {

inline std::vector<long long>& RecordedRunCodes() {
  static std::vector<long long> codes;
  return codes;
}

// A sink for SetRunErrorSink: keeps every integer argument (the codes).
inline int RecordRunCodes(CThread*, const char*, std::span<const ReportArg> args) {
  for (const ReportArg& a : args)
    if (auto* v = std::get_if<std::int64_t>(&a.value)) RecordedRunCodes().push_back(*v);
  return 0;
}

inline bool RunCodeReported(long long id) {
  const std::vector<long long>& codes = RecordedRunCodes();
  return std::find(codes.begin(), codes.end(), id) != codes.end();
}

}  // namespace orvx::testing_support
